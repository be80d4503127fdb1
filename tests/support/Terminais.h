#pragma once

#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/connection_sqlite.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

// This test program started again as several terminals at once, each told its part through one
// environment variable (the test's main reads it and does the terminal's work instead of the
// tests), for tests where terminals write one embedded file at the same moment.
class Terminais
{
public:
    // Terminal i (from 0) reads valor(i) in the variable.
    Terminais(const char* variavel, int quantos, const std::function<QString(int)>& valor)
    {
        for (int i = 0; i < quantos; ++i) {
            QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
            ambiente.insert(QString::fromLatin1(variavel), valor(i));
            auto processo = std::make_unique<QProcess>();
            processo->setProcessEnvironment(ambiente);
            processo->start(QCoreApplication::applicationFilePath(), {});
            m_processos.push_back(std::move(processo));
        }
    }

    // Whether every terminal is running, for tests that then give them a common start.
    bool iniciados()
    {
        for (auto& processo : m_processos)
            if (!processo->waitForStarted())
                return false;
        return true;
    }

    // Waits for them all: one line for each terminal that failed or ran past the time, with its
    // exit code and what it wrote to stderr. Empty when every one ended well.
    QStringList esperar(int milissegundos = 180000)
    {
        QStringList falhas;
        for (std::size_t i = 0; i < m_processos.size(); ++i) {
            QProcess& processo = *m_processos[i];
            if (!processo.waitForFinished(milissegundos)) {
                processo.kill();
                processo.waitForFinished();
                falhas << QStringLiteral("terminal %1: não terminou a tempo").arg(i);
            } else if (processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0) {
                falhas << QStringLiteral("terminal %1 (saída %2): %3")
                              .arg(i)
                              .arg(processo.exitCode())
                              .arg(QString::fromUtf8(processo.readAllStandardError()));
            }
        }
        return falhas;
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processos;
};

// The terminal's side, for the test's main: the program's state from scratch, the file as the
// shared connection (waiting for a writer's lock rather than failing), then the work. 0 when it
// ran through; 1 with the error on stderr when it raised.
inline int trabalhar_como_terminal(const QString& arquivo, const std::function<void()>& trabalho)
{
    try {
        mod_Coletor::Reiniciar_Estado();
        mod_Coletor::Inicializar_Globais();
        mod_Coletor::gobjConexao = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing, 60);
        mod_Coletor::gobjConexao->set_command_timeout(120);
        database::prepare_embedded(*mod_Coletor::gobjConexao);
        trabalho();
        mod_Coletor::gobjConexao.reset();
        return 0;
    } catch (const std::exception& erro) {
        std::fputs(erro.what(), stderr);
        return 1;
    }
}

} // namespace testsupport
