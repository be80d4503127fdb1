#pragma once

// How long another terminal's stock movement waits while a long stock operation holds the write
// lock of the embedded file: the operation runs on a file planted for it, and a second process
// (this same program, started with `variavel` set) makes one exit of P000000000000001 from A1 as
// soon as the operation has begun, and prints how long it took.

#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/connection_sqlite.h"
#include "stock/Cls_Stock.h"
#include "tests/support/Terminais.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>

namespace bench {

// The second process's part; its exit status is the program's.
inline int mover_no_segundo_processo(const QString& papel)
{
    const QStringList p = papel.split(u'|');
    qint64 ms = -1;
    const int saida = testsupport::trabalhar_como_terminal(p.at(0), [&] {
        testsupport::esperar_largada(p.at(1));
        QElapsedTimer relogio;
        relogio.start();
        QString kard;
        QString documento;
        QString lote;
        if (!Cls_Stock().Make_Moviment_New(mod_Coletor::Data_Hora_Servidor(), QStringLiteral("SAI"),
                                           QStringLiteral("P000000000000001"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                                           kard, 1, documento, 0, {}, QStringLiteral("A1"), {}, {}, {}, {}, lote, {},
                                           {}, false))
            throw std::runtime_error("movimento recusado");
        ms = relogio.elapsed();
    });
    std::printf("%lld\n", static_cast<long long>(ms));
    return saida;
}

// Plants a new file with `plantar`, runs `operacao` on it in one committed level while the second
// process waits, and prints both times after `rotulo`.
inline void medir_espera(const char* variavel, const char* rotulo, const std::function<void(sqlite3*)>& plantar,
                         const std::function<bool()>& operacao)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("espera.db"));
    {
        auto c = database::create_database(arquivo);
        plantar(platform::db::sqlite_handle(*c));
    }
    const QString largada = pasta.filePath(QStringLiteral("largada"));
    auto anterior = std::move(mod_Coletor::gobjConexao);
    mod_Coletor::gobjConexao = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing, 60);
    mod_Coletor::gobjConexao->set_command_timeout(120);
    database::prepare_embedded(*mod_Coletor::gobjConexao);

    testsupport::Terminais segundo(variavel, 1, [&](int) { return arquivo + u'|' + largada; });
    if (segundo.iniciados()) {
        // Time for the second process to open the file and wait at the start line.
        QThread::msleep(500);
        QElapsedTimer relogio;
        relogio.start();
        {
            mod_Coletor::NivelTransacao nivel;
            QFile(largada).open(QIODevice::WriteOnly);
            if (!operacao())
                std::printf("espera: %s recusado\n", rotulo);
            nivel.commit();
        }
        const qint64 duracao = relogio.elapsed();
        const QStringList falhas = segundo.esperar();
        if (!falhas.isEmpty())
            std::printf("espera: %s\n", qPrintable(falhas.join(u'\n')));
        else
            std::printf("%s no arquivo: %lld ms; movimento do segundo processo, começado junto: %s ms\n", rotulo,
                        static_cast<long long>(duracao), qPrintable(segundo.saidas().value(0).trimmed()));
    } else {
        std::printf("espera: o segundo processo não começou\n");
    }
    mod_Coletor::gobjConexao = std::move(anterior);
}

} // namespace bench
