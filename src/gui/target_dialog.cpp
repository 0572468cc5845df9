/*
 * Shows a form for a pattern target, gathers its fields into a TargetForm, and on Write passes
 * that form, the user port and the decimal separator to writeTargetOfForm with the current
 * directory. openTargetDialog keeps one such dialog per main window by reusing a direct child
 * before making a new one.
 */
#include "target_dialog.h"

#include "pattern_box.h"
#include "ui_target_dialog.h"

#include <QDir>

namespace kavo {

TargetDialog::TargetDialog(UserPort& userPort, char decimalSeparator, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TargetDialog>()), port(userPort), separator(decimalSeparator) {
  ui->setupUi(this);
  for (const std::string& name : detect::charucoDictionaryNames())
    ui->DictionaryBox->addItem(QString::fromStdString(name));
  ui->DictionaryBox->setCurrentText(QStringLiteral("DICT_5X5_100"));
  // The marker size and dictionary fields apply only to the fourth pattern entry, index 3, and are
  // disabled for every other entry.
  const auto patternChosen = [this](int index) {
    const bool charuco = index == 3;
    ui->MarkerEdit->setEnabled(charuco);
    ui->DictionaryBox->setEnabled(charuco);
  };
  connect(ui->PatternBox, &QComboBox::currentIndexChanged, this, patternChosen);
  // Called once by hand so that the fields match the starting entry before any change signal
  // arrives.
  patternChosen(ui->PatternBox->currentIndex());
  connect(ui->WriteButton, &QPushButton::clicked, this, &TargetDialog::WriteClick);
  connect(ui->CloseButton, &QPushButton::clicked, this, &TargetDialog::reject);
}

TargetDialog::~TargetDialog() = default;

TargetForm TargetDialog::form() const {
  TargetForm f;
  f.kind = patternBoxKind(ui->PatternBox->currentIndex());
  f.columns = ui->ColumnsBox->value();
  f.rows = ui->RowsBox->value();
  // The fields are kept as trimmed text; nothing is parsed here.
  f.pitch = ui->PitchEdit->text().trimmed().toStdString();
  f.markerSize = ui->MarkerEdit->text().trimmed().toStdString();
  f.dictionary = ui->DictionaryBox->currentText().toStdString();
  f.paper = ui->PaperBox->currentText().trimmed().toStdString();
  return f;
}

void TargetDialog::WriteClick() {
  const TargetWriteOutcome outcome =
      writeTargetOfForm(form(), port, separator, QDir::currentPath().toStdString());
  // Any other status leaves the status label and lastWritten as they were.
  if (outcome.status == TargetWriteOutcome::Status::Written) {
    lastWritten = outcome.path;
    ui->StatusLabel->setText(QStringLiteral("Записано: ") + QString::fromStdString(outcome.path));
  }
}

TargetDialog* openTargetDialog(QWidget* mainWindow, UserPort& port, char decimalSeparator) {
  // A reused dialog keeps the port and separator it was first made with. A new one is parented to
  // mainWindow, which owns it.
  auto* dialog = mainWindow->findChild<TargetDialog*>(QString(), Qt::FindDirectChildrenOnly);
  if (dialog == nullptr) {
    dialog = new TargetDialog(port, decimalSeparator, mainWindow);
    dialog->setWindowModality(Qt::ApplicationModal);
  }
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  return dialog;
}

} // namespace kavo
