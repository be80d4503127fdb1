#pragma once

#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace platform::ui {

// The file-open dialog, behind an interface so that tests and screens under test answer it
// without a real dialog.
class FileDialog
{
public:
    virtual ~FileDialog() = default;

    // The file chosen; nothing when the user cancelled or the dialog failed. The filter is the
    // suite's: pairs of a description and its patterns, all separated by "|"
    // ("Imagens|*.bmp;*.jpg").
    virtual std::optional<QString> open_file(QWidget* parent, const QString& title, const QString& folder,
                                             const QString& filter)
        = 0;
};

// The dialog in use: the one set, or a file dialog of our own shown through the modal seam.
FileDialog& file_dialog();
// Puts a dialog in place (tests); null goes back to the real one.
void set_file_dialog(std::unique_ptr<FileDialog> dialog);

// The suite's filter text in Qt's form ("Imagens (*.bmp *.jpg)", one per line ";;").
QString qt_file_filter(const QString& filter);

} // namespace platform::ui
