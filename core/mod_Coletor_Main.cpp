#include "core/mod_Coletor_Main.h"

#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/ConnectionText.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

namespace mod_Coletor {

int Main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvenar"));
    Inicializar_Globais();

    // Until the database choice is in place, the terminal opens the database that the run
    // script names.
    const QString path = qEnvironmentVariable("COLETOR_DATABASE");
    try {
        platform::db::ConnectionText text;
        text.set(QStringLiteral("Provider"), QStringLiteral("SQLOLEDB.1"));
        text.set(QStringLiteral("Data Source"), QStringLiteral("embedded:") + path);
        text.set(QStringLiteral("Initial Catalog"), QStringLiteral("DEMO"));
        gobjConexao = Connection::open(text.to_string(), 60);
        gobjConexao->set_command_timeout(120);
        database::prepare_embedded(*gobjConexao);
        gsDatabase_Name = QStringLiteral("DEMO");
    } catch (const platform::Error& e) {
        QMessageBox::critical(nullptr, TITULO_SISTEMA, e.description());
        return 1;
    }

    QLabel window(QStringLiteral("Coletor de Apontamentos\n\nBanco de dados: %1").arg(path));
    window.setAlignment(Qt::AlignCenter);
    window.setWindowTitle(TITULO_SISTEMA);
    window.resize(640, 240);
    window.show();
    const int code = QApplication::exec();
    gobjConexao.reset();
    return code;
}

} // namespace mod_Coletor
