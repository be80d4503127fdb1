#pragma once

#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/connection_sqlite.h"
#include "tests/support/ConexaoRepassada.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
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

    // What each terminal wrote to stdout, once they have ended, in their order.
    QStringList saidas()
    {
        QStringList textos;
        for (auto& processo : m_processos)
            textos << QString::fromUtf8(processo->readAllStandardOutput());
        return textos;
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

// Waits for the test to lay the start file, so that terminals already running begin their work
// at one moment; a terminal that never sees it fails rather than waiting for ever.
inline void esperar_largada(const QString& largada, int milissegundos = 30000)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!QFile::exists(largada)) {
        if (relogio.elapsed() > milissegundos)
            throw std::runtime_error("largada: o arquivo de partida não apareceu");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A meeting point for terminals in several processes: each leaves its mark in the folder and
// waits until all have left theirs, so that they go on at one instant.
class Barreira
{
public:
    Barreira(QString pasta, int quantos)
        : m_pasta(std::move(pasta))
        , m_quantos(quantos)
    {
    }

    void esperar(int milissegundos = 60000) const
    {
        const QDir pasta(m_pasta);
        if (!pasta.mkpath(QStringLiteral(".")))
            throw std::runtime_error("barreira: a pasta não pôde ser criada");
        QFile marca(pasta.filePath(QString::number(QCoreApplication::applicationPid())));
        if (!marca.open(QIODevice::WriteOnly))
            throw std::runtime_error("barreira: a marca não pôde ser deixada");
        marca.close();
        QElapsedTimer relogio;
        relogio.start();
        while (pasta.entryList(QDir::Files).size() < m_quantos) {
            if (relogio.elapsed() > milissegundos)
                throw std::runtime_error("barreira: os outros terminais não chegaram");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

private:
    QString m_pasta;
    int m_quantos;
};

// Where an armed terminal's connection holds it.
enum class Parada {
    // The begin of a transaction, or a statement run outside one.
    InicioOuEscrita,
    // The begin of a transaction only: what runs outside one goes on, so that reads made before
    // a transaction are made by every terminal before any of them writes.
    SoInicio,
};

// A terminal's shared connection that, once armed, holds its next write step at the barrier
// (see Parada). What the terminal read before it, every terminal has read before any of them
// writes.
class ConexaoNaBarreira final : public ConexaoRepassada
{
public:
    ConexaoNaBarreira(std::unique_ptr<platform::db::Connection> inner, Barreira barreira,
                      Parada parada = Parada::InicioOuEscrita)
        : ConexaoRepassada(std::move(inner))
        , m_barreira(std::move(barreira))
        , m_parada(parada)
    {
    }

    void armar() { m_armada = true; }
    // Armed at another barrier, for a terminal that meets the others at each of several steps.
    void armar(Barreira barreira)
    {
        m_barreira = std::move(barreira);
        m_armada = true;
    }
    // Meets the others now if the armed step never came (a terminal that found nothing to
    // write), so that none of them waits in vain.
    void chegar() { passar(); }

protected:
    void do_begin() override
    {
        passar();
        ConexaoRepassada::do_begin();
    }
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        if (m_parada == Parada::InicioOuEscrita && !in_transaction())
            passar();
        return ConexaoRepassada::do_execute(sql, rows_affected, params, timeout_seconds);
    }

private:
    void passar()
    {
        if (!m_armada)
            return;
        m_armada = false;
        m_barreira.esperar();
    }

    Barreira m_barreira;
    Parada m_parada;
    bool m_armada = false;
};

// A terminal's shared connection whose next begin waits at two meeting points: at the first
// the other terminal learns that what this one read before its level is read; the second holds
// this one until the other has committed.
class InicioEntreDuasBarreiras final : public ConexaoRepassada
{
public:
    InicioEntreDuasBarreiras(std::unique_ptr<platform::db::Connection> inner, const QString& pasta)
        : ConexaoRepassada(std::move(inner))
        , m_lido(pasta + QStringLiteral("/lido"), 2)
        , m_feito(pasta + QStringLiteral("/feito"), 2)
    {
    }

protected:
    void do_begin() override
    {
        if (m_armada) {
            m_armada = false;
            m_lido.esperar();
            m_feito.esperar();
        }
        ConexaoRepassada::do_begin();
    }

private:
    Barreira m_lido;
    Barreira m_feito;
    bool m_armada = true;
};

// For a terminal's work: puts the shared connection behind the barrier and returns it, to be
// armed just before the step the terminals run together.
inline ConexaoNaBarreira& conexao_na_barreira(const QString& pasta, int quantos,
                                              Parada parada = Parada::InicioOuEscrita)
{
    auto conexao
        = std::make_unique<ConexaoNaBarreira>(std::move(mod_Coletor::gobjConexao), Barreira(pasta, quantos), parada);
    ConexaoNaBarreira& referencia = *conexao;
    mod_Coletor::gobjConexao = std::move(conexao);
    return referencia;
}

} // namespace testsupport
