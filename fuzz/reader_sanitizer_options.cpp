// AddressSanitizer's settings for the reader harnesses; ASAN_OPTIONS given at run time still win.
//
// Freed memory waits in a quarantine before it is handed out again, so that a use after free reads
// poisoned memory. The readers keep nothing from one input to the next, so a use after free can only
// reach memory freed while the same input is read, and no input frees more than it allocates: at most
// 37 MB for the largest input a run tries (1 MB), a correction table of a million empty lines; a camera
// file of a million letters allocates 9 MB. A 64 MB quarantine still holds all of it. The default of
// 256 MB holds nothing more that matters, but cycles every allocation through memory too large for
// the caches: the readers run a third to a half more inputs a second with 64 MB.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=64";
}
