#include "platform/whole_file.h"

#include <QSaveFile>

namespace platform {

QString WholeFileResult::message(const QString& path) const
{
    if (failed == Step::Open)
        return QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(path, reason);
    return QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, reason);
}

WholeFileResult write_whole_file(const QString& path, QByteArrayView bytes)
{
    // The temporary file is removed when the QSaveFile goes, so every return below leaves the
    // folder as it found it unless the rename was made.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return { WholeFileResult::Step::Open, file.errorString() };
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            // Taken before cancelWriting(), which puts its own text in its place.
            const QString reason = file.errorString();
            file.cancelWriting();
            return { WholeFileResult::Step::Write, reason };
        }
        done += qsizetype(written);
    }
    if (!file.commit())
        return { WholeFileResult::Step::Commit, file.errorString() };
    return {};
}

} // namespace platform
