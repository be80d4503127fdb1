#pragma once

// A file written whole or not at all.
//
// The bytes go to a temporary file beside the target through an unbuffered QSaveFile, which is
// renamed over the target only once every byte is in it. A buffered QSaveFile is not enough even
// with its counts checked: a write that fits its buffer returns its full count, and commit()
// ignores the short write of its final flush, renaming a truncated file over the earlier one. A
// file system that takes only part of a write answers with a short count and no reason, so the
// rest is written again: the next write then fails with the reason ("No space left on device",
// "File too large").

#include <QByteArrayView>
#include <QString>

namespace platform {

struct WholeFileResult
{
    enum class Step { None, Open, Write, Commit };

    Step failed = Step::None; // None when every byte is in the file
    QString reason; // the failing step's own error text

    explicit operator bool() const { return failed == Step::None; }
    // "Não foi possível criar o arquivo …: …" when the file could not be opened, "Não foi
    // possível gravar o arquivo …: …" when a write or the final rename failed.
    QString message(const QString& path) const;
};

// Replaces (or creates) the file at path with the bytes. On failure the earlier file is left
// byte for byte as it was and no temporary file is left beside it.
[[nodiscard]] WholeFileResult write_whole_file(const QString& path, QByteArrayView bytes);

} // namespace platform
