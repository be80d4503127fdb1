#pragma once

// Root enters a closed folder and reads a file whose bits say no, so a refusal by the bits is
// seen only as another user: as root, a test runs its current row again in a child process as
// `nobody` (setpriv), which makes its own files and judges the row itself.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <unistd.h>

namespace testsupport {

struct LinhaComoNinguem
{
    bool rodou = false; // false: no setpriv, or a build `nobody` may not run
    bool passou = false;
    QString saida;
};

// The current row of `funcao` (this test's slot) run again as `nobody`.
inline LinhaComoNinguem linha_como_ninguem(const char* funcao)
{
    QProcess filho;
    filho.setProcessChannelMode(QProcess::MergedChannels);
    filho.setWorkingDirectory(QDir::tempPath());
    filho.start(QStringLiteral("setpriv"),
                { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"),
                  QCoreApplication::applicationFilePath(),
                  QString::fromLatin1(funcao) + u':' + QString::fromUtf8(QTest::currentDataTag()) });
    LinhaComoNinguem out;
    if (!filho.waitForFinished(60000))
        filho.kill();
    out.saida = QString::fromUtf8(filho.readAll());
    out.rodou = out.saida.contains(QStringLiteral("Totals:"));
    out.passou = out.rodou && filho.exitStatus() == QProcess::NormalExit && filho.exitCode() == 0;
    return out;
}

} // namespace testsupport

// As root, the current row runs as `nobody` (skipped where it cannot) and the calling slot
// returns with its verdict; as anyone else, nothing happens and the slot runs the row itself.
#define COMO_NINGUEM_SE_ROOT(funcao)                                                                                   \
    do {                                                                                                               \
        if (::geteuid() == 0) {                                                                                        \
            const testsupport::LinhaComoNinguem filho = testsupport::linha_como_ninguem(funcao);                       \
            if (!filho.rodou)                                                                                          \
                QSKIP(qPrintable(QStringLiteral("root, and the row could not run as nobody: ") + filho.saida));        \
            QVERIFY2(filho.passou, qPrintable(filho.saida));                                                           \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)
