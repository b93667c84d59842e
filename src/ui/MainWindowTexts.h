#pragma once

#include "model/DecoderConfiguration.h"

#include <QString>

// The main window's title: the file with the unsaved-changes placeholder, the site and decoder
// where named, then the program: "Front door.qor[*] - Smith St Office / Front door - KEB QOR
// Programmer v2". Without a file (a new configuration, one from a Get) the file is "Untitled".
QString MainWindowTitle(const QString &filePath, const TDecoderNames &names, const QString &program);
inline constexpr const char *UntitledFileName = "Untitled";

// What status panel 0 says after a command has done its work.
// A Get: "Read QOR2 series 3 'c': 56 codes in 800 users" (the part got: settings or users).
QString GetReadText(const TDecoderConfiguration &config, bool settings, bool users);
// "Saved to /home/me/Front door.qor"
QString SavedToText(const QString &path);
// "12 users exported to /home/me/staff.csv"
QString ExportedText(int users, const QString &path);
