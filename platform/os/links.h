#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace platform::os {

// Hands a link or document to the desktop's default program. The target travels as one
// argument to the desktop's opener (no command interpreter), and only web, mail and file
// targets are opened. Returns false when the target was refused or could not be handed over.
bool open_link(const QString& target);

// The link a target resolves to: http(s) and mailto as written, a path or file: URL as a local
// file; an invalid QUrl for anything else.
QUrl link_url(const QString& target);

// Tests: receive the URLs instead of the desktop (an empty function restores the desktop).
void set_link_opener_for_tests(std::function<bool(const QUrl&)> opener);

} // namespace platform::os
