/*
 * Loads Qt's Brazilian Portuguese catalogue into the running application at most once per process.
 * It reads from the folder given, or from Qt's translations path when the folder is empty. When it
 * cannot load, it warns with the package name and returns false.
 */
#include "core/Traducao_Qt.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTranslator>

namespace mod_Coletor {

namespace {

Q_LOGGING_CATEGORY(lcTraducao, "coletor.traducao")

const QString kCatalogo = QStringLiteral("qtbase_pt_BR.qm");

} // namespace

bool Carregar_Traducao_Qt(const QString& pasta)
{
    // The static guarded pointer remembers the installed translator. If that translator is ever
    // destroyed, the pointer turns null and a later call loads again.
    static QPointer<QTranslator> carregado;
    if (carregado)
        return true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    const QString origem = pasta.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : pasta;
    // The translator is parented to the application so it lives as long as the application does.
    // It is deleted at once when either loading or installing fails.
    auto* tradutor = new QTranslator(app);
    if (!tradutor->load(kCatalogo, origem) || !QCoreApplication::installTranslator(tradutor)) {
        delete tradutor;
        qCWarning(lcTraducao).noquote()
            << QStringLiteral("Tradução do Qt para português do Brasil (%1) não encontrada em %2: instale o pacote "
                              "%3. Os botões das caixas de mensagem aparecerão em inglês.")
                   .arg(kCatalogo, QDir::toNativeSeparators(origem), QString::fromLatin1(kPacote_Traducao_Qt));
        return false;
    }
    carregado = tradutor;
    return true;
}

} // namespace mod_Coletor
