/*
 * file_dialog hands out the FileDialog put in place by set_file_dialog, or else a static Qt-based
 * one. qt_file_filter rewrites the suite's "|"-separated filter into Qt's form for that dialog.
 */
#include "platform/ui/FileDialog.h"

#include "platform/ui/modal.h"

#include <QFileDialog>

using namespace Qt::Literals::StringLiterals;

namespace platform::ui {

namespace {

class QtFileDialog : public FileDialog
{
public:
    std::optional<QString> open_file(QWidget* parent, const QString& title, const QString& folder,
                                     const QString& filter) override
    {
        QFileDialog dialog(parent, title, folder, qt_file_filter(filter));
        // Ours, not the desktop's, so that it goes through the modal seam like every dialog.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Cancelling, or accepting with nothing selected, gives no file.
        if (run_modal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first();
    }
};

std::unique_ptr<FileDialog>& installed()
{
    // Function-local static: it holds the installed dialog until it is replaced or the program
    // ends.
    static std::unique_ptr<FileDialog> dialog;
    return dialog;
}

} // namespace

FileDialog& file_dialog()
{
    // Built on the first call even when another dialog is installed.
    static QtFileDialog real;
    if (installed())
        return *installed();
    return real;
}

void set_file_dialog(std::unique_ptr<FileDialog> dialog)
{
    installed() = std::move(dialog);
}

QString qt_file_filter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Parts are taken in pairs, and a final description without patterns is dropped.
    // "Imagens|*.bmp;*.jpg" gives "Imagens (*.bmp *.jpg)"; an empty filter gives an empty string.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + u" ("_s + QString(parts[i + 1]).replace(u';', u' ') + u')';
    return out.join(u";;"_s);
}

} // namespace platform::ui
