#pragma once
// "Xuất CSV" of every window: asks for a file in the user's documents folder through the save dialog
// (ui/FileDialog.h), writes the text there whole or not at all, and says in a message box what happened. Used on
// the user-interface thread only.

#include <QString>

#include <cstddef>
#include <string>

class QWidget;

namespace morvanel {

// Suggests `fileName` in the documents folder. Returns true when the file was written ("Đã xuất N dòng vào file
// …" is shown, N being `rowCount`); false when the player cancelled (nothing shown, nothing written) or the write
// failed ("Lỗi ghi file CSV …" with the path and the system's reason; a file that was there is left as it was).
bool ExportCsv(QWidget* parent, const QString& fileName, const std::string& content, std::size_t rowCount);

} // namespace morvanel
