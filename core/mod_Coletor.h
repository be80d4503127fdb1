#pragma once

// Shared state of the terminal and the procedures through which every screen and business
// class reaches the database. One module, as the rest of the suite knows it.

#include "core/mod_Coletor_Conversoes.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <array>
#include <memory>

class Cls_Record;

namespace mod_Coletor {

using platform::db::Connection;
using platform::db::Recordset;

inline const QString TITULO_SISTEMA = QStringLiteral("KYX Sistemas - Orvenar® 5.0 Coletor de Apontamentos");
inline const QString USUARIO_PADRAO = QStringLiteral("0000000000");
inline const QString GUID_ZEROS = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
inline const QString GUID_UNS = QStringLiteral("{11111111-1111-1111-1111-111111111111}");

struct Tipo_Direitos
{
    QString Habilitado;
    QString Inclusao;
    QString Edicao;
    QString Exclusao;
    QString Impressao;
};

// Values of the chosen database and of this computer, set once at start-up. The entry's
// password is not among them: the shared connection keeps it, for a second connection
// (Connection::open_again), and nothing else in the program holds it.
extern std::unique_ptr<Connection> gobjConexao;
extern QString gsDatabase_Name;
extern QString gsSQL_Server;
extern QString gsSQL_User;
extern QString gsComp_Name;

// Fixed values (Inicializar_Globais).
extern QString gsEnte;
extern QString gsSite;
extern Tipo_Direitos gDireitos;
extern double gdCor_Amarelo_Forte;
extern double gdCor_Amarelo_Medio;
extern double gdCor_Amarelo_Claro;
extern double gdCor_Vermelho_Forte;
extern double gdCor_Vermelho_Medio;
extern double gdCor_Vermelho_Claro;
extern double gdCor_Vermelho_Escuro;
extern double gdCor_Amarelo_Pastel;
extern double gdCor_Verde_Forte;
extern double gdCor_Verde_Medio;
extern double gdCor_Verde_Claro;
extern double gdCor_Verde_Escuro;
extern double gdCor_Cinza_Forte;
extern double gdCor_Cinza_Medio;
extern double gdCor_Cinza_Claro;
extern double gdCor_Azul_Escuro;

// Working variables.
extern qint16 giTransacao_Nivel;
extern bool gbTransacao_Aberta;
extern QString gsUltimo_SQL;
extern bool gbAtualizando_Grid;
extern Recordset grsConsulta;

// Values of the wider suite. This program never assigns them: they read as empty, and an
// operation that needs one cannot complete here. (The suite's screens behind its form variables
// are not part of this program, so those variables are not kept either.)
extern QString gsFilial;
extern QString gsUF_Empresa;
extern QString gsBuild;
extern QString gsModulo;

// The five cheque status codes, which this program fills from its own settings.
extern std::array<QString, 5> gtStatus_Cheque;

void Inicializar_Globais();

// Fills gtStatus_Cheque from the settings FIN_STATUS_CHEQUE_1 to FIN_STATUS_CHEQUE_5 (a blank
// or missing one takes its default, "01" to "05"): the codes a cheque's chec_stat takes when
// its bank movement is removed (1), joins a not reconciled (2) or a reconciled movement (3).
void Carregar_Status_Cheque();
// Whether gtStatus_Cheque has been filled since start-up.
bool Status_Cheque_Carregado();

// The shared connection; raises error 3704 under the source given when none is open.
Connection& conexao_compartilhada(const QString& origem = QStringLiteral("mod_Coletor"));

// Execution options of Executar_SQL.
inline constexpr int adOptionUnspecified = -1;
inline constexpr int adExecuteNoRecords = 128;

// Runs a statement on the shared connection; "?" placeholders take params in order.
Recordset Executar_SQL(const QString& sql, qint64* rows_affected = nullptr, int options = adOptionUnspecified,
                       const QVariantList& params = {});
// Runs the statement a Cls_Record built, its values bound.
Recordset Executar_SQL(const Cls_Record& registro, qint64* rows_affected = nullptr, int options = adOptionUnspecified);

// Runs a statement through a command object (its own 30 s time-out); true when rows changed.
bool Executar_Comando(const QString& sql);

bool Abrir_Recordset(Recordset& rs, const QString& campos, const QString& tabela, const QString& condicao = {},
                     const QString& complemento = {}, int cursor_type = 0, int lock_type = 0,
                     Connection* conexao = nullptr);

// One value by a key, the key bound as a value: with aspas as the text it reads as; without,
// as a number when it is one (and as its text otherwise). The complement is SQL text, and a
// value put into it goes through Tratar_Aspas.
QVariant Buscar_Campo(const QString& expressao, const QString& tabela, const QString& coluna, const QVariant& valor,
                      const QString& complemento = {}, Connection* conexao = nullptr, bool aspas = true);

QString Ler_Setting(const QString& chave, Connection* conexao = nullptr, const QString& site = {});

// Actions of the nested transaction.
inline constexpr int TRANSACAO_INICIAR = 0;
inline constexpr int TRANSACAO_CONFIRMAR = 1;
inline constexpr int TRANSACAO_DESFAZER = 2;

// The shared connection's nested transaction (Connection::nested()); the texts name the
// caller and are not used. After an inner roll-back nothing is written until the outermost
// level ends, and its commit raises. New code can hold a platform::db::TransactionGuard.
void Transacao(int acao, const QString& contexto = {}, const QString& detalhe = {});
void Controlar_Transacao(int acao, const QString& contexto = {}, const QString& detalhe = {});

// One level of the shared nested transaction for a block, through Transacao so that the shared
// flags follow it: commit() ends it, release() leaves it open for the caller, leaving the block
// otherwise (an error, an early return) rolls it back.
class NivelTransacao
{
public:
    explicit NivelTransacao(const QString& contexto = {});
    ~NivelTransacao();
    NivelTransacao(const NivelTransacao&) = delete;
    NivelTransacao& operator=(const NivelTransacao&) = delete;

    // A commit that fails leaves the level open, and the destructor rolls it back.
    void commit();
    void release() { m_aberto = false; }

private:
    QString m_contexto;
    bool m_aberto = true;
};

// Ends whatever the shared connection has open (rolled back) and lets the next operation
// write: for the screens' error handler, whatever the transaction flags say. Never raises.
void encerrar_transacoes() noexcept;

// A new GUID key made by the server, as its text.
QString novo_guid();

// The server's clock; data receives the day at midnight, hora the time of day to the second.
QDateTime Data_Hora_Servidor(QDate* data = nullptr, QTime* hora = nullptr);

bool Reservar_Codigo(const QString& tabela, const QString& codigo, const QString& site);

// The connection text of a database entry, with the suite's attribute names; each value is
// quoted as needed so that no character of a password or name can add an attribute. The one
// place this text is built.
QString Montar_String_Conexao(const QString& servidor, const QString& usuario, const QString& senha,
                              const QString& banco);

// The program's own folder (tests may point it elsewhere).
QString Pasta_Programa();
void Definir_Pasta_Programa(const QString& pasta);

// The parent folder of an existing folder or file, ending in its separator ("/" here; "\\"
// where the path uses it); empty when the path does not exist or has no parent.
QString Pasta_Superior(const QString& pasta);

// Back to the state of a program that has just started (tests, and a failed start-up).
void Reiniciar_Estado();

} // namespace mod_Coletor
