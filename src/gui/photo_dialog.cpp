/*
 * A Qt dialog where the user lists photos, describes the target and picks output folders for a
 * photo series, then hands that form to a PhotoCommand that does the work. The dialog is also the
 * command's view: the command reports back through setRunning, setProgress, appendLog, showStatus
 * and setOverlayFolder, with its steps coming through the dialog's dispatcher. Closing during a
 * run only asks the command to stop, and the dialog closes once setRunning(false) arrives;
 * destroying it waits for the worker to exit while still processing events.
 */
#include "photo_dialog.h"

#include "pattern_box.h"
#include "ui_photo_dialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <chrono>

namespace kavo {

namespace {

// Fields are passed on trimmed but unparsed.
std::string textOf(const QLineEdit* edit) {
  return edit->text().trimmed().toStdString();
}

} // namespace

PhotoDialog::PhotoDialog(UserPort& userPort, char decimalSeparator, TakeFile takeFile, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::PhotoDialog>()), port(userPort), dispatcher(this) {
  ui->setupUi(this);
  // The command gets this dialog as its view and the dialog's dispatcher for its steps, so it is
  // made after setupUi.
  photoCommand =
      std::make_unique<PhotoCommand>(port, *this, dispatcher, decimalSeparator, std::move(takeFile));
  // Held in a member so it can be replaced; ShowOverlaysClick reports a failure when it is empty
  // or returns false.
  openFolder = [](const QString& folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
  connect(ui->AddPhotosButton, &QPushButton::clicked, this, &PhotoDialog::AddPhotosClick);
  connect(ui->RemovePhotosButton, &QPushButton::clicked, this, &PhotoDialog::RemovePhotosClick);
  connect(ui->OutFolderButton, &QPushButton::clicked, this, &PhotoDialog::OutFolderClick);
  connect(ui->OverlayFolderButton, &QPushButton::clicked, this, &PhotoDialog::OverlayFolderClick);
  connect(ui->StartButton, &QPushButton::clicked, this, &PhotoDialog::StartClick);
  connect(ui->CancelButton, &QPushButton::clicked, this, &PhotoDialog::CancelClick);
  // The Close button goes through reject, like Esc, so a running search is stopped before the
  // dialog closes.
  connect(ui->CloseButton, &QPushButton::clicked, this, &PhotoDialog::reject);
  connect(ui->ShowOverlaysButton, &QPushButton::clicked, this, &PhotoDialog::ShowOverlaysClick);
  // The overlay folder matters only with the overlays.
  const auto overlaysChosen = [this](bool on) {
    ui->OverlayFolderEdit->setEnabled(on);
    ui->OverlayFolderButton->setEnabled(on);
  };
  connect(ui->OverlaysBox, &QCheckBox::toggled, this, overlaysChosen);
  // Called once so the enabled state matches the box's initial check before any toggle.
  overlaysChosen(ui->OverlaysBox->isChecked());
  // The markers' side and dictionary matter only for a ChArUco board.
  for (const std::string& name : detect::charucoDictionaryNames())
    ui->DictionaryBox->addItem(QString::fromStdString(name));
  // Selects this dictionary when it is among the names; otherwise the box keeps its first item.
  ui->DictionaryBox->setCurrentText(QStringLiteral("DICT_5X5_100"));
  const auto patternChosen = [this](int index) {
    const bool charuco = patternBoxKind(index) == detect::TargetKind::Charuco;
    ui->MarkerEdit->setEnabled(charuco);
    ui->DictionaryBox->setEnabled(charuco);
  };
  connect(ui->PatternBox, &QComboBox::currentIndexChanged, this, patternChosen);
  patternChosen(ui->PatternBox->currentIndex());
}

PhotoDialog::~PhotoDialog() {
  // Without its command the worker's remaining steps do nothing, and it stops after the photos in
  // hand; its steps still come through this dialog's dispatcher, so the dialog waits for it.
  const auto exit = photoCommand->workerExit();
  photoCommand.reset();
  // Processing events in 10 ms slices lets the worker's steps queued to the dispatcher still run
  // while the dialog waits; with no exit handle it does not wait.
  while (exit && !exit->waitFor(std::chrono::milliseconds(10)))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

PhotoForm PhotoDialog::form() const {
  PhotoForm f;
  f.photos = photos;
  f.kind = patternBoxKind(ui->PatternBox->currentIndex());
  f.columns = ui->ColumnsBox->value();
  f.rows = ui->RowsBox->value();
  f.pitch = textOf(ui->PitchEdit);
  f.markerSize = textOf(ui->MarkerEdit);
  f.dictionary = ui->DictionaryBox->currentText().toStdString();
  f.step = textOf(ui->StepEdit);
  f.outFolder = textOf(ui->OutFolderEdit);
  f.skipUndetected = ui->SkipUndetectedBox->isChecked();
  f.overlays = ui->OverlaysBox->isChecked();
  f.overlayFolder = textOf(ui->OverlayFolderEdit);
  return f;
}

// Rebuilds the list so row i shows photos[i] by file name with its full path as tooltip;
// RemovePhotosClick relies on that order.
void PhotoDialog::showPhotos() {
  ui->PhotoList->clear();
  for (const std::string& photo : photos) {
    const QString path = QString::fromStdString(photo);
    auto* item = new QListWidgetItem(QFileInfo(path).fileName(), ui->PhotoList);
    item->setToolTip(path);
  }
}

void PhotoDialog::AddPhotosClick() {
  FileDialogRequest request;
  // Each filter is a label and its semicolon-separated patterns, split by bars; upper-case
  // patterns are listed too for case-sensitive file systems.
  request.filter = "Снимки (PNG, JPEG, TIFF)|*.png;*.jpg;*.jpeg;*.tif;*.tiff;*.PNG;*.JPG;*.JPEG;*.TIF;*.TIFF|"
                   "Все файлы|*.*";
  // The chooser opens where the last added photo lies.
  if (!photos.empty())
    request.initialFolder = QFileInfo(QString::fromStdString(photos.back())).absolutePath().toStdString();
  const std::vector<std::string> chosen = port.chooseOpenFiles(request);
  if (chosen.empty())
    return;
  photos = addPhotos(photos, chosen);
  showPhotos();
  // A folder is proposed only while the field is blank, so one typed or chosen is never replaced.
  if (ui->OutFolderEdit->text().trimmed().isEmpty())
    ui->OutFolderEdit->setText(QString::fromStdString(proposedSeriesFolder(photos)));
}

void PhotoDialog::RemovePhotosClick() {
  // Selected rows map straight to photo indices because showPhotos keeps them in step.
  std::vector<bool> remove(photos.size(), false);
  for (const QListWidgetItem* item : ui->PhotoList->selectedItems())
    remove[static_cast<std::size_t>(ui->PhotoList->row(item))] = true;
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < photos.size(); ++i)
    if (!remove[i])
      kept.push_back(photos[i]);
  photos = std::move(kept);
  showPhotos();
}

void PhotoDialog::OutFolderClick() {
  FileDialogRequest request;
  request.initialFolder = textOf(ui->OutFolderEdit);
  if (const auto folder = port.chooseFolder(request))
    ui->OutFolderEdit->setText(QString::fromStdString(*folder));
}

void PhotoDialog::OverlayFolderClick() {
  FileDialogRequest request;
  request.initialFolder = textOf(ui->OverlayFolderEdit);
  if (const auto folder = port.chooseFolder(request))
    ui->OverlayFolderEdit->setText(QString::fromStdString(*folder));
}

void PhotoDialog::StartClick() {
  // The log of a previous run is cleared before the new one starts.
  ui->PhotoLog->clear();
  photoCommand->start(form());
}

void PhotoDialog::CancelClick() {
  photoCommand->requestStop();
}

void PhotoDialog::ShowOverlaysClick() {
  // overlayFolder stays empty until the command sets one through setOverlayFolder.
  if (overlayFolder.isEmpty())
    return;
  if (!openFolder || !openFolder(overlayFolder))
    showStatus("Не удалось открыть папку отметок: " + overlayFolder.toStdString());
}

void PhotoDialog::reject() {
  // During a run the close is put off: the stop request ends the run and setRunning(false) then
  // closes the dialog.
  if (photoCommand->running()) {
    closeWhenStopped = true;
    photoCommand->requestStop();
    return;
  }
  QDialog::reject();
}

// PhotoView: the command's view of this dialog.

void PhotoDialog::setRunning(bool running) {
  ui->FormPanel->setEnabled(!running);
  ui->StartButton->setEnabled(!running);
  ui->CancelButton->setEnabled(running);
  // Showing overlays is offered only between runs and once a folder is known.
  ui->ShowOverlaysButton->setEnabled(!running && !overlayFolder.isEmpty());
  if (running) {
    ui->CancelButton->setFocus();
    return;
  }
  ui->StartButton->setFocus();
  if (closeWhenStopped) {
    closeWhenStopped = false;
    // The base class's reject is called directly, since this class's reject would only defer again
    // if the command still reported running.
    QDialog::reject();
  }
}

void PhotoDialog::setProgress(int done, int total) {
  // A maximum of at least 1 keeps a total of 0 from turning the bar into a busy indicator.
  ui->ProgressBar->setMaximum(std::max(total, 1));
  ui->ProgressBar->setValue(done);
}

void PhotoDialog::appendLog(const std::string& line) {
  ui->PhotoLog->appendPlainText(QString::fromStdString(line));
}

void PhotoDialog::showStatus(const std::string& text) {
  ui->StatusLabel->setText(QString::fromStdString(text));
}

void PhotoDialog::setOverlayFolder(const std::string& folder) {
  overlayFolder = QString::fromStdString(folder);
  // Same rule as in setRunning: enabled only between runs and with a folder known.
  ui->ShowOverlaysButton->setEnabled(!overlayFolder.isEmpty() && !photoCommand->running());
}

PhotoDialog* openPhotoDialog(QWidget* mainWindow, UserPort& port, char decimalSeparator, TakeFile takeFile) {
  // One dialog per main window: a direct child found here is shown again with its form kept.
  auto* dialog = mainWindow->findChild<PhotoDialog*>(QString(), Qt::FindDirectChildrenOnly);
  if (dialog == nullptr) {
    dialog = new PhotoDialog(port, decimalSeparator, std::move(takeFile), mainWindow);
    // Application-modal, so the other windows take no input while the dialog is open.
    dialog->setWindowModality(Qt::ApplicationModal);
  }
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  return dialog;
}

} // namespace kavo
