// The screen saver's settings: a model of the user's own, imported by the
// import tool into the user's folder and registered as the data folder, or
// the default animation again; and the small dialog that offers both.
#ifndef SHELLWAVE_SCR_SETTINGS_DIALOG_H
#define SHELLWAVE_SCR_SETTINGS_DIALOG_H

#include <windows.h>

// Room for a message of the settings (UTF-8), terminator included.
const int SETTINGS_MESSAGE_SIZE = 2048;

// Imports model with shellwave-assets.exe (beside the running executable,
// else in the installer's folder) into a fresh folder beside the user's
// model folder, swaps it in for that folder and registers it as this user's
// data folder.  On failure nothing registered or in place changes, and
// message holds one line: the import tool's own where it gave one.  The
// model's name is taken in wide characters, as the command line and the
// file dialog give it, and reaches the tool unchanged.
bool import_user_model(const wchar_t *model, char *message, int size);

// Removes this user's data folder setting; message as for the import.
bool use_default_animation(char *message, int size);

// A message box of the screen saver, owned by owner (may be NULL), with
// text in UTF-8.
void show_message_box(HWND owner, const char *text, UINT type);

// Writes what the dialog says about the data (where they are read from,
// or what is wrong) into text.
typedef void (*describe_data)(char *text, int size);

// The settings dialog, owned by owner (may be NULL), until Close: the text
// of describe, "Choose a model..." (the standard file dialog, then the
// import), "Use the default animation" and Close.  A failure is shown in a
// message box.
void show_settings(HWND owner, describe_data describe);

#endif
