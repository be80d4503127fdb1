/*
 * Turns a target text into a URL of an allowed kind and hands it to the desktop, or to the
 * function a test installed.
 */
#include "platform/os/links.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace platform::os {

namespace {
// A function-local static, created on first use; while it is empty, links go to QDesktopServices.
std::function<bool(const QUrl&)>& opener()
{
    static std::function<bool(const QUrl&)> f;
    return f;
}
} // namespace

QUrl link_url(const QString& target)
{
    const QString text = target.trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https") || scheme == QStringLiteral("mailto"))
        return url.isValid() ? url : QUrl();
    if (scheme == QStringLiteral("file"))
        return url.isLocalFile() ? url : QUrl();
    // No scheme, or a one-letter scheme followed by ':' as in "C:\dir", is read as a path and made
    // absolute against the working directory.
    if (scheme.isEmpty() || (scheme.size() == 1 && text.size() > 2 && text[1] == u':'))
        return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    return {};
}

bool open_link(const QString& target)
{
    const QUrl url = link_url(target);
    if (!url.isValid())
        return false;
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void set_link_opener_for_tests(std::function<bool(const QUrl&)> f)
{
    opener() = std::move(f);
}

} // namespace platform::os
