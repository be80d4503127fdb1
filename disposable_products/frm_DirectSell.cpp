/*
 * Builds the disposable-product screen and keeps its values in m_v, a ValoresDirectSell that the
 * disposable_products rules read and change. Every action follows one path: recolher copies the
 * controls into m_v, a rule runs with m_v and the screen as its TelaDirectSell, and mostrar writes
 * m_v back and sets what is enabled or visible. m_mostrando is true while controls are being
 * written, and recolher and the change handlers return at once then, so writing a control never
 * restarts a rule. Enter and Esc are caught by an event filter on the screen and its children, and
 * move the focus along the tab order.
 */
#include "disposable_products/frm_DirectSell.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "core/valores.h"
#include "disposable_products/Cls_Search.h"
#include "disposable_products/Dialogos_Descartavel.h"
#include "disposable_products/DirectSell_Regras.h"
#include "disposable_products/aparencia.h"
#include "disposable_products/frm_DirectSell_Foto.h"
#include "platform/Error.h"
#include "platform/ui/CodeDescriptionEdit.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace disposable_products;
using platform::ui::bgr;
using platform::ui::CodeDescriptionEdit;
using platform::ui::NumericEdit;
using platform::ui::px;

namespace {

// The separator between a keyed entry's visible text and its hidden key; kTamanhoDescricaoTecnica
// is the length the technical description is cut to as it is typed.
const QString kBrancos = QString(200, u' ');
constexpr int kTamanhoDescricaoTecnica = 4000;

// What a keyed entry shows: its text before the blanks that hide its key.
QString visivel(const QString& item)
{
    // An entry without the 200 blanks shows whole; with them, only what comes before is shown. For
    // example, "Caixa" followed by the blanks and a key shows "Caixa".
    const qsizetype fim = item.indexOf(kBrancos);
    return fim < 0 ? item : item.left(fim);
}

void mostrar_lista(QComboBox* combo, const Lista& lista)
{
    // The items are rebuilt only when the list differs from the copy kept in the combo's "itens"
    // property; otherwise the combo keeps its items and only its index is set. A list with nothing
    // selected shows index -1, no entry.
    if (combo->property("itens").toStringList() != lista.itens) {
        combo->clear();
        for (const QString& item : lista.itens)
            combo->addItem(visivel(item));
        combo->setProperty("itens", lista.itens);
    }
    combo->setCurrentIndex(lista.selecionado() ? lista.indice : -1);
}

QString texto_numerico(const NumericEdit* campo)
{
    // An empty or invalid value gives an empty text. Anything else is written with six decimals,
    // then trailing zeros and the point are dropped: 12.5 gives "12.500000" and then "12.5", and
    // 100 gives "100." and then "100". Six decimals always put a point in the text, so zeros
    // before it are never cut.
    const QVariant valor = campo->value();
    if (!valor.isValid() || valor.isNull())
        return {};
    QString texto = QString::number(valor.toDouble(), 'f', 6);
    while (texto.endsWith(u'0'))
        texto.chop(1);
    if (texto.endsWith(u'.'))
        texto.chop(1);
    return texto;
}

void mostrar_numero(NumericEdit* campo, const QString& texto)
{
    // The field is written only when its reading differs, or when it is empty and the value is not
    // (or the reverse). A field whose text reads as no value is cleared when an empty value is
    // wanted. A field already showing 12.5 keeps its text and cursor.
    if (texto_numerico(campo) != texto || campo->text().isEmpty() != texto.isEmpty())
        campo->setText(texto);
}

void mostrar_texto(QLineEdit* campo, const QString& texto)
{
    if (campo->text() != texto)
        campo->setText(texto);
}

void mostrar_campo(CodeDescriptionEdit* campo, const CampoCodigoDescricao& valores)
{
    // Code and description are written only when they differ; the enabled state always follows the
    // values.
    if (campo->Code() != valores.codigo)
        campo->setCode(valores.codigo);
    if (campo->Description() != valores.descricao)
        campo->setDescription(valores.descricao);
    campo->setEnabled(valores.habilitado);
}

void recolher_campo(const CodeDescriptionEdit* campo, CampoCodigoDescricao& valores)
{
    // The code length travels with the code and description, so the rules see the field as it is
    // configured.
    valores.codigo = campo->Code();
    valores.descricao = campo->Description();
    valores.tamanho_codigo = campo->CodeLength();
}

QImage imagem(const Foto& foto)
{
    // No bytes give a null image, and mostrar clears the holder for it.
    return foto.imagem.isEmpty() ? QImage() : QImage::fromData(foto.imagem);
}

QByteArray bytes(const QImage& imagem)
{
    // Whatever format the picture came in, it is stored back as PNG bytes. A null image stores
    // nothing.
    if (imagem.isNull())
        return {};
    QByteArray saida;
    QBuffer buffer(&saida);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return saida;
}

// One catch site per handler: the error box, and the screen stays as it is.
template <typename F> void tratar(F&& f)
{
    // Every handler that runs rules passes through here. An exception becomes the error box and
    // ends only that handler; the screen stays open.
    try {
        f();
    } catch (const std::exception& erro) {
        mod_Coletor::Exibir_Erro(erro);
    }
}

QLabel* rotulo(const QString& texto, QWidget* pai, bool negrito = false)
{
    auto* label = new QLabel(texto, pai);
    if (negrito) {
        QFont fonte = label->font();
        fonte.setBold(true);
        label->setFont(fonte);
    }
    return label;
}

void fundo(QWidget* campo, const QColor& cor)
{
    QPalette paleta = campo->palette();
    paleta.setColor(QPalette::Base, cor);
    campo->setPalette(paleta);
}

} // namespace

frm_DirectSell::frm_DirectSell(QWidget* parent)
    : QDialog(parent)
{
    // The order matters. build makes every control, the tab order needs those controls, and
    // conectar installs its event filter on the children that exist by then. The values themselves
    // come later, from Form_Load.
    setObjectName(u"frm_DirectSell"_s);
    setWindowTitle(u"Geração de Produto Descartável"_s);
    build();
    ordem_de_tabulacao();
    conectar();
}

frm_DirectSell::~frm_DirectSell() = default;

void frm_DirectSell::build()
{
    // Taller than the suite's 8835 twips: our type needs the room for the fiscal rows, and the
    // supplier's reference has a row of its own beside the item kind.
    aparencia_descartavel(*this, 11970, 9930);
    const QColor amarelo = bgr(0xC0FFFF);

    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(8, 8, 8, 8);
    principal->setSpacing(4);

    // The banner: what a disposable product is for.
    auto* faixa = new QFrame(this);
    faixa->setObjectName(u"shpFaixa"_s);
    faixa->setStyleSheet(
        u"QFrame#shpFaixa { background: %1; border: 1px solid %2; }"_s.arg(bgr(0xF2E4DB).name(), bgr(0xB06526).name()));
    auto* faixa_layout = new QHBoxLayout(faixa);
    faixa_layout->setContentsMargins(6, 4, 6, 4);
    auto* icone = new QLabel(faixa);
    icone->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(24, 24));
    auto* icone_info = new QLabel(faixa);
    icone_info->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    auto* lblInfo = new QLabel(
        u"Esta tela permite definir um produto especial no sistema utilizado para operações de compra ou venda "
        u"com mercadorias que não fazem parte do cadastro formal do sistema. Um produto descartável será gerado "
        u"apenas para viabilizar a operação e não sofrerá controles de estoque, a menos que posteriormente se "
        u"transforme em um produto formal."_s,
        faixa);
    lblInfo->setObjectName(u"lblInfo"_s);
    lblInfo->setWordWrap(true);
    faixa_layout->addWidget(icone);
    faixa_layout->addWidget(lblInfo, 1);
    faixa_layout->addWidget(icone_info);
    principal->addWidget(faixa);

    auto* grade = new QGridLayout;
    grade->setHorizontalSpacing(6);
    grade->setVerticalSpacing(3);
    grade->setColumnStretch(1, 1);
    grade->setColumnStretch(3, 1);
    principal->addLayout(grade);
    int linha = 0;

    perFabricante = new CodeDescriptionEdit(this);
    perFabricante->setObjectName(u"perFabricante"_s);
    perFabricante->setCodeLength(6);
    fundo(perFabricante->code_box(), amarelo);
    // The manufacturer starts disabled; from then on, mostrar_campo follows what the rules set in
    // m_v.perFabricante.
    perFabricante->setEnabled(false);
    grade->addWidget(rotulo(u"Fabricante:"_s, this, true), linha, 0);
    grade->addWidget(perFabricante, linha++, 1, 1, 3);

    optCode_Automatico = new QRadioButton(u"Utilizar o Padrão:"_s, this);
    optCode_Automatico->setObjectName(u"optCode_Automatico"_s);
    optCode_Automatico->setChecked(true);
    cboPadrao = new QComboBox(this);
    cboPadrao->setObjectName(u"cboPadrao"_s);
    optCode_Manual = new QRadioButton(u"Definir Manualmente:"_s, this);
    optCode_Manual->setObjectName(u"optCode_Manual"_s);
    txtCodigo = new QLineEdit(this);
    txtCodigo->setObjectName(u"txtCodigo"_s);
    txtCodigo->setMaxLength(22);
    // The manual code (up to 22 characters) starts disabled; mostrar enables it only in manual
    // mode.
    txtCodigo->setEnabled(false);
    fundo(txtCodigo, bgr(0xFFDBBF));
    grade->addWidget(optCode_Automatico, linha, 0);
    grade->addWidget(cboPadrao, linha, 1);
    grade->addWidget(optCode_Manual, linha, 2);
    grade->addWidget(txtCodigo, linha++, 3);

    txtDesc_Prod = new QLineEdit(this);
    txtDesc_Prod->setObjectName(u"txtDesc_Prod"_s);
    txtDesc_Prod->setMaxLength(120);
    fundo(txtDesc_Prod, amarelo);
    grade->addWidget(rotulo(u"Descrição:"_s, this, true), linha, 0);
    grade->addWidget(txtDesc_Prod, linha++, 1, 1, 3);

    txtDescricaoTecnica = new QPlainTextEdit(this);
    txtDescricaoTecnica->setObjectName(u"txtDescricaoTecnica"_s);
    txtDescricaoTecnica->setTabChangesFocus(true);
    txtDescricaoTecnica->setFixedHeight(40);
    grade->addWidget(rotulo(u"Descrição Técnica:"_s, this, true), linha, 0, Qt::AlignTop);
    grade->addWidget(txtDescricaoTecnica, linha++, 1, 1, 3);

    perFornecedor = new CodeDescriptionEdit(this);
    perFornecedor->setObjectName(u"perFornecedor"_s);
    perFornecedor->setCodeLength(6);
    txtReferencia_Fornecedor = new QLineEdit(this);
    txtReferencia_Fornecedor->setObjectName(u"txtReferencia_Fornecedor"_s);
    txtReferencia_Fornecedor->setMaxLength(20);
    // The supplier has the row's whole width: its name (up to 40 characters) shows whole.
    grade->addWidget(rotulo(u"Fornecedor Preferencial:"_s, this, true), linha, 0);
    grade->addWidget(perFornecedor, linha++, 1, 1, 3);

    auto* fraTipo = new QGroupBox(u"Tipo do Item"_s, this);
    fraTipo->setObjectName(u"fraTipo"_s);
    auto* tipo_layout = new QHBoxLayout(fraTipo);
    tipo_layout->setContentsMargins(6, 2, 6, 2);
    optTipo_ProdutoAcabado = new QRadioButton(u"Produto Acabado"_s, fraTipo);
    optTipo_ProdutoAcabado->setObjectName(u"optTipo_ProdutoAcabado"_s);
    optTipo_ProdutoAcabado->setChecked(true);
    optTipo_Servico = new QRadioButton(u"Serviço"_s, fraTipo);
    optTipo_Servico->setObjectName(u"optTipo_Servico"_s);
    tipo_layout->addWidget(optTipo_ProdutoAcabado);
    tipo_layout->addWidget(optTipo_Servico);
    cboUnidade = new QComboBox(this);
    cboUnidade->setObjectName(u"cboUnidade"_s);
    // The item-kind box spans three rows and two columns, beside the supplier reference, the unit
    // and the sell price.
    grade->addWidget(fraTipo, linha, 0, 3, 2);
    grade->addWidget(rotulo(u"Ref. do Fornecedor:"_s, this, true), linha, 2);
    grade->addWidget(txtReferencia_Fornecedor, linha++, 3);
    grade->addWidget(rotulo(u"Unidade de Medida:"_s, this), linha, 2);
    grade->addWidget(cboUnidade, linha++, 3);

    txtSell_Pric = new NumericEdit(this);
    txtSell_Pric->setObjectName(u"txtSell_Pric"_s);
    txtSell_Pric->set_allow_negative(false);
    grade->addWidget(rotulo(u"Preço de Venda:"_s, this), linha, 2);
    grade->addWidget(txtSell_Pric, linha++, 3);

    cboSPED_Tipo = new QComboBox(this);
    cboSPED_Tipo->setObjectName(u"cboSPED_Tipo"_s);
    lblBuy_Price = rotulo(u"Preço/Custo Compra:"_s, this);
    lblBuy_Price->setObjectName(u"lblBuy_Price"_s);
    txtBuy_Price = new NumericEdit(this);
    txtBuy_Price->setObjectName(u"txtBuy_Price"_s);
    txtBuy_Price->set_allow_negative(false);
    grade->addWidget(rotulo(u"Tipo do Item (SPED Fiscal):"_s, this), linha, 0);
    grade->addWidget(cboSPED_Tipo, linha, 1);
    grade->addWidget(lblBuy_Price, linha, 2);
    grade->addWidget(txtBuy_Price, linha++, 3);

    tabDescartavel = new QTabWidget(this);
    tabDescartavel->setObjectName(u"tabDescartavel"_s);
    principal->addWidget(tabDescartavel, 1);

    // ---- page "Parâmetros Fiscais"
    auto* fiscal = new QWidget;
    auto* fiscal_layout = new QVBoxLayout(fiscal);
    fiscal_layout->setContentsMargins(6, 2, 6, 2);
    fiscal_layout->setSpacing(2);
    auto* fraFiscal = new QGroupBox(u"Parâmetros Fiscais"_s, fiscal);
    auto* fiscal_grade = new QGridLayout(fraFiscal);
    fiscal_grade->setVerticalSpacing(3);
    fiscal_grade->setColumnStretch(3, 1);
    auto* nota
        = rotulo(u"(PS: Para evitar preenchimento configure valores padrões no Painel de Controle)"_s, fraFiscal);
    nota->setStyleSheet(u"color: #404040;"_s);
    fiscal_grade->addWidget(nota, 0, 0, 1, 4);
    const auto numero = [&](NumericEdit*& campo, const QString& nome) {
        campo = new NumericEdit(fraFiscal);
        campo->setObjectName(nome);
        campo->setMaximumWidth(110);
    };
    const auto lista = [&](QComboBox*& combo, const QString& nome) {
        combo = new QComboBox(fraFiscal);
        combo->setObjectName(nome);
    };
    numero(txtAliquota_ICMS, u"txtAliquota_ICMS"_s);
    numero(txtBase_ICMS, u"txtBase_ICMS"_s);
    // The ICMS base starts at 100 before any values are loaded.
    txtBase_ICMS->setText(u"100"_s);
    numero(txtAliquota_IPI, u"txtAliquota_IPI"_s);
    numero(txtAliquota_PIS, u"txtAliquota_PIS"_s);
    numero(txtAliquota_COFINS, u"txtAliquota_COFINS"_s);
    numero(txtTax3_Rate, u"txtTax3_Rate"_s);
    txtTax3_Rate->set_allow_negative(false);
    // ISS starts disabled; mostrar enables it only when iss_habilitado allows.
    txtTax3_Rate->setEnabled(false);
    lista(cboSituacao_Trib_A, u"cboSituacao_Trib_A"_s);
    lista(cboSituacao_Trib_B, u"cboSituacao_Trib_B"_s);
    lista(cboCST_IPI, u"cboCST_IPI"_s);
    lista(cboCST_PIS, u"cboCST_PIS"_s);
    lista(cboCST_COFINS, u"cboCST_COFINS"_s);
    mskClass_Fiscal = new platform::ui::NcmEdit(fraFiscal);
    mskClass_Fiscal->setObjectName(u"mskClass_Fiscal"_s);
    mskClass_Fiscal->setMaximumWidth(110);
    // Each fiscal row pairs a rate field with the list or field beside it.
    const std::tuple<QString, QWidget*, QString, QWidget*> linhas_fiscais[] = {
        { u"ICMS Alíquota Interna:"_s, txtAliquota_ICMS, u"Origem:"_s, cboSituacao_Trib_A },
        { u"ICMS Base de Cálculo:"_s, txtBase_ICMS, u"CST:"_s, cboSituacao_Trib_B },
        { u"IPI Alíquota:"_s, txtAliquota_IPI, u"CST:"_s, cboCST_IPI },
        { u"PIS Alíquota:"_s, txtAliquota_PIS, u"CST:"_s, cboCST_PIS },
        { u"COFINS Alíquota:"_s, txtAliquota_COFINS, u"CST:"_s, cboCST_COFINS },
        { u"ISSQN Alíquota:"_s, txtTax3_Rate, u"NCM:"_s, mskClass_Fiscal },
    };
    // Rows start at 1, under the note that takes row 0.
    int linha_fiscal = 1;
    for (const auto& [rotulo_taxa, taxa, rotulo_lista, campo_lista] : linhas_fiscais) {
        fiscal_grade->addWidget(rotulo(rotulo_taxa, fraFiscal), linha_fiscal, 0);
        fiscal_grade->addWidget(taxa, linha_fiscal, 1);
        fiscal_grade->addWidget(rotulo(rotulo_lista, fraFiscal), linha_fiscal, 2, Qt::AlignRight);
        fiscal_grade->addWidget(campo_lista, linha_fiscal++, 3, Qt::AlignLeft);
        // Only combo boxes are widened to 7000 twips; the NCM field keeps its own width.
        if (auto* combo = qobject_cast<QComboBox*>(campo_lista))
            combo->setMinimumWidth(px(7000));
    }
    fiscal_layout->addWidget(fraFiscal);

    fraHistorico = new QGroupBox(u"Histórico ou Exceção Fiscal"_s, fiscal);
    fraHistorico->setObjectName(u"fraHistorico"_s);
    auto* historico_layout = new QHBoxLayout(fraHistorico);
    historico_layout->setContentsMargins(6, 2, 6, 4);
    cboHistorico = new QComboBox(fraHistorico);
    cboHistorico->setObjectName(u"cboHistorico"_s);
    cboHistorico_Usar = new QComboBox(fraHistorico);
    cboHistorico_Usar->setObjectName(u"cboHistorico_Usar"_s);
    cboHistorico_Usar->setMinimumWidth(px(2700));
    historico_layout->addWidget(cboHistorico, 1);
    historico_layout->addWidget(cboHistorico_Usar);
    fiscal_layout->addWidget(fraHistorico);
    tabDescartavel->addTab(fiscal, u"Parâmetros Fiscais"_s);

    // ---- page "Outros"
    auto* outros = new QWidget;
    auto* outros_layout = new QVBoxLayout(outros);
    outros_layout->setContentsMargins(6, 6, 6, 6);
    auto* outros_grade = new QGridLayout;
    outros_grade->setColumnStretch(1, 1);
    txtDimensoes = new QLineEdit(outros);
    txtDimensoes->setObjectName(u"txtDimensoes"_s);
    txtDimensoes->setMaxLength(120);
    txtAcabamento = new QLineEdit(outros);
    txtAcabamento->setObjectName(u"txtAcabamento"_s);
    txtAcabamento->setMaxLength(120);
    cboDesigner = new QComboBox(outros);
    cboDesigner->setObjectName(u"cboDesigner"_s);
    // The designer may be typed or picked. NoInsert keeps a typed name out of the list, and
    // recolher reads it through currentText.
    cboDesigner->setEditable(true);
    cboDesigner->setInsertPolicy(QComboBox::NoInsert);
    outros_grade->addWidget(rotulo(u"Dimensões:"_s, outros), 0, 0);
    outros_grade->addWidget(txtDimensoes, 0, 1);
    outros_grade->addWidget(rotulo(u"Acabamento:"_s, outros), 1, 0);
    outros_grade->addWidget(txtAcabamento, 1, 1);
    outros_grade->addWidget(rotulo(u"Designer:"_s, outros), 2, 0);
    outros_grade->addWidget(cboDesigner, 2, 1);
    outros_layout->addLayout(outros_grade);

    grpMascaraCliente = new QGroupBox(u"Máscara do Cliente"_s, outros);
    grpMascaraCliente->setObjectName(u"grpMascaraCliente"_s);
    auto* mascara = new QGridLayout(grpMascaraCliente);
    mascara->setColumnStretch(1, 1);
    perCliente = new CodeDescriptionEdit(grpMascaraCliente);
    perCliente->setObjectName(u"perCliente"_s);
    perCliente->setCodeLength(6);
    txtMascara_Cliente_Codigo = new QLineEdit(grpMascaraCliente);
    txtMascara_Cliente_Codigo->setObjectName(u"txtMascara_Cliente_Codigo"_s);
    txtMascara_Cliente_Codigo->setMaxLength(240);
    txtMascara_Cliente_Descricao = new QLineEdit(grpMascaraCliente);
    txtMascara_Cliente_Descricao->setObjectName(u"txtMascara_Cliente_Descricao"_s);
    txtMascara_Cliente_Descricao->setMaxLength(120);
    mascara->addWidget(rotulo(u"Cliente:"_s, grpMascaraCliente), 0, 0);
    mascara->addWidget(perCliente, 0, 1);
    mascara->addWidget(rotulo(u"Máscara Código:"_s, grpMascaraCliente), 1, 0);
    mascara->addWidget(txtMascara_Cliente_Codigo, 1, 1);
    mascara->addWidget(rotulo(u"Máscara Descrição:"_s, grpMascaraCliente), 2, 0);
    mascara->addWidget(txtMascara_Cliente_Descricao, 2, 1);
    outros_layout->addWidget(grpMascaraCliente);
    outros_layout->addStretch(1);
    tabDescartavel->addTab(outros, u"Outros"_s);

    // ---- buttons, and the picture holders (never shown: they carry the pictures and tags)
    auto* botoes = new QHBoxLayout;
    cmdFoto = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), u" Foto"_s, this);
    cmdFoto->setObjectName(u"cmdFoto"_s);
    cmdClose = new QPushButton(u"&Salvar"_s, this);
    cmdClose->setObjectName(u"cmdClose"_s);
    cmdCancelar = new QPushButton(u"&Fechar"_s, this);
    cmdCancelar->setObjectName(u"cmdCancelar"_s);
    for (QPushButton* botao : { cmdFoto, cmdClose, cmdCancelar }) {
        botao->setAutoDefault(false);
        botao->setMinimumSize(px(1635), px(495));
    }
    botoes->addWidget(cmdFoto);
    botoes->addStretch(1);
    botoes->addWidget(cmdClose);
    botoes->addWidget(cmdCancelar);
    principal->addLayout(botoes);

    // Two hidden labels hold the pictures and their "Tag" properties, which mostrar and
    // cmdFoto_Click exchange with m_v.
    for (int i = 0; i < 2; ++i) {
        imgFoto[i] = new QLabel(this);
        imgFoto[i]->setObjectName(u"imgFoto(%1)"_s.arg(i));
        imgFoto[i]->hide();
    }
}

void frm_DirectSell::ordem_de_tabulacao()
{
    // Enter and Esc walk this order (the "TabIndex" of each control), as Tab does.
    const QList<QWidget*> ordem {
        perFabricante->code_box(),
        optCode_Automatico,
        cboPadrao,
        optCode_Manual,
        txtCodigo,
        txtDesc_Prod,
        txtDescricaoTecnica,
        perFornecedor->code_box(),
        txtReferencia_Fornecedor,
        optTipo_ProdutoAcabado,
        optTipo_Servico,
        cboUnidade,
        txtSell_Pric,
        txtBuy_Price,
        cboSPED_Tipo,
        txtAliquota_ICMS,
        cboSituacao_Trib_A,
        txtBase_ICMS,
        cboSituacao_Trib_B,
        txtAliquota_IPI,
        cboCST_IPI,
        txtAliquota_PIS,
        cboCST_PIS,
        txtAliquota_COFINS,
        cboCST_COFINS,
        txtTax3_Rate,
        mskClass_Fiscal,
        cboHistorico,
        cboHistorico_Usar,
        txtDimensoes,
        txtAcabamento,
        cboDesigner,
        perCliente->code_box(),
        txtMascara_Cliente_Codigo,
        txtMascara_Cliente_Descricao,
        cmdFoto,
        cmdClose,
        cmdCancelar,
    };
    // Each control gets its position as "TabIndex" and is chained after the previous one.
    // Form_KeyDown climbs to the nearest widget with that property to find where the focus is in
    // the order.
    for (int i = 0; i < ordem.size(); ++i) {
        ordem[i]->setProperty("TabIndex", i);
        if (i > 0)
            QWidget::setTabOrder(ordem[i - 1], ordem[i]);
    }
}

void frm_DirectSell::conectar()
{
    // Checking one radio unchecks the other, and both emit toggled. Only the one becoming checked
    // acts, so opcao_codigo runs once per change.
    connect(optCode_Automatico, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado)
            opcao_codigo(false);
    });
    connect(optCode_Manual, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado)
            opcao_codigo(true);
    });
    connect(optTipo_ProdutoAcabado, &QRadioButton::toggled, this, [this](bool marcado) {
        // Skipped while mostrar sets the radios; otherwise showing the values would rerun
        // Aplicar_Tipo_Item.
        if (!marcado || m_mostrando)
            return;
        recolher();
        Aplicar_Tipo_Item(m_v, true);
        mostrar();
    });
    connect(optTipo_Servico, &QRadioButton::toggled, this, [this](bool marcado) {
        if (!marcado || m_mostrando)
            return;
        recolher();
        Aplicar_Tipo_Item(m_v, false);
        mostrar();
    });
    connect(cboHistorico, &QComboBox::currentIndexChanged, this, [this](int indice) {
        // Clearing or setting the combo in mostrar_lista emits currentIndexChanged; this guard
        // keeps that from reapplying the history.
        if (m_mostrando)
            return;
        recolher();
        Aplicar_Historico(m_v, indice);
        mostrar();
    });
    connect(txtDesc_Prod, &QLineEdit::textChanged, this, [this](const QString& texto) {
        if (m_mostrando)
            return;
        // The description rule runs on the typed text without a full collect and show. Only the
        // technical description is rewritten, so the cursor in the description box stays where it
        // is, and m_mostrando keeps that write from reaching the length handler below.
        Aplicar_Descricao(m_v, texto);
        m_mostrando = true;
        txtDescricaoTecnica->setPlainText(m_v.txtDescricaoTecnica);
        m_mostrando = false;
    });
    connect(txtDescricaoTecnica, &QPlainTextEdit::textChanged, this, [this] {
        // A text over 4000 characters, for instance 4010 from a paste, is cut to its first 4000
        // and the cursor is placed at the end.
        if (m_mostrando || txtDescricaoTecnica->toPlainText().size() <= kTamanhoDescricaoTecnica)
            return;
        m_mostrando = true;
        txtDescricaoTecnica->setPlainText(core::cortar(txtDescricaoTecnica->toPlainText(), kTamanhoDescricaoTecnica));
        txtDescricaoTecnica->moveCursor(QTextCursor::End);
        m_mostrando = false;
    });
    // The buy price reports Enter itself, because eventFilter leaves that key to it; Enter there
    // saves.
    connect(txtBuy_Price, &NumericEdit::key_down, this, [this](int codigo, int) {
        if (codigo == 13) // Enter
            cmdClose_Click();
    });

    // Each lookup field, paired with its values in m_v and the rule that checks a typed code.
    const std::tuple<CodeDescriptionEdit*, CampoCodigoDescricao*,
                     Consulta (*)(CampoCodigoDescricao&, int, TelaDirectSell&)>
        campos[] = {
            { perFabricante, &m_v.perFabricante, &Consultar_Fabricante },
            { perFornecedor, &m_v.perFornecedor, &Consultar_Fornecedor },
            { perCliente, &m_v.perCliente, &Consultar_Cliente },
        };
    for (const auto& [campo, valores, regra] : campos) {
        connect(campo, &CodeDescriptionEdit::lookup, this,
                [this, campo = campo, valores = valores, regra = regra](QString& chave, bool& valido, int& modo) {
                    // The widget's current code and description go into m_v before the rule reads
                    // them.
                    recolher_campo(campo, *valores);
                    // The result starts invalid, so a rule that throws leaves the code rejected
                    // after the error box.
                    valido = false;
                    tratar([&] {
                        const Consulta resultado = regra(*valores, modo, *this);
                        chave = resultado.chave;
                        valido = resultado.valido;
                    });
                    // The rule may have changed the code, description or enabled state; these are
                    // shown back under the guard.
                    m_mostrando = true;
                    mostrar_campo(campo, *valores);
                    m_mostrando = false;
                });
    }

    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { cmdCancelar_Click(); });
    connect(cmdFoto, &QPushButton::clicked, this, [this] { cmdFoto_Click(); });

    // The screen sees Enter and Esc before the control that has the focus.
    installEventFilter(this);
    // Only children that exist at this point get the filter.
    for (QWidget* filho : findChildren<QWidget*>())
        filho->installEventFilter(this);
}

void frm_DirectSell::Form_Load()
{
    // Loads lists and defaults into m_v, then shows them; the factory calls it for the standard
    // variant before the opener fills the screen.
    Carregar_Tela(m_v, *this);
    mostrar();
}

// ---- values and controls ----------------------------------------------------------------------

void frm_DirectSell::recolher()
{
    // Nothing is collected while mostrar is halfway through writing the controls, which would mix
    // old and new values.
    if (m_mostrando)
        return;
    recolher_campo(perFabricante, m_v.perFabricante);
    m_v.optCode_Automatico = optCode_Automatico->isChecked();
    m_v.cboPadrao.indice = cboPadrao->currentIndex();
    m_v.txtCodigo = txtCodigo->text();
    m_v.txtDesc_Prod = txtDesc_Prod->text();
    m_v.txtDescricaoTecnica = txtDescricaoTecnica->toPlainText();
    recolher_campo(perFornecedor, m_v.perFornecedor);
    m_v.txtReferencia_Fornecedor = txtReferencia_Fornecedor->text();
    m_v.optTipo_ProdutoAcabado = optTipo_ProdutoAcabado->isChecked();
    m_v.cboUnidade.indice = cboUnidade->currentIndex();
    m_v.txtSell_Pric = texto_numerico(txtSell_Pric);
    m_v.txtBuy_Price = texto_numerico(txtBuy_Price);
    m_v.cboSPED_Tipo.indice = cboSPED_Tipo->currentIndex();
    m_v.pagina = tabDescartavel->currentIndex();

    m_v.txtAliquota_ICMS = texto_numerico(txtAliquota_ICMS);
    m_v.txtBase_ICMS = texto_numerico(txtBase_ICMS);
    m_v.txtAliquota_IPI = texto_numerico(txtAliquota_IPI);
    m_v.txtAliquota_PIS = texto_numerico(txtAliquota_PIS);
    m_v.txtAliquota_COFINS = texto_numerico(txtAliquota_COFINS);
    m_v.txtTax3_Rate = texto_numerico(txtTax3_Rate);
    m_v.cboSituacao_Trib_A.indice = cboSituacao_Trib_A->currentIndex();
    m_v.cboSituacao_Trib_B.indice = cboSituacao_Trib_B->currentIndex();
    m_v.cboCST_IPI.indice = cboCST_IPI->currentIndex();
    m_v.cboCST_PIS.indice = cboCST_PIS->currentIndex();
    m_v.cboCST_COFINS.indice = cboCST_COFINS->currentIndex();
    m_v.mskClass_Fiscal = mskClass_Fiscal->Text();
    m_v.cboHistorico.indice = cboHistorico->currentIndex();
    m_v.cboHistorico_Usar.indice = cboHistorico_Usar->currentIndex();

    m_v.txtDimensoes = txtDimensoes->text();
    m_v.txtAcabamento = txtAcabamento->text();
    // currentText also takes a designer that was typed but is not in the list.
    m_v.cboDesigner = cboDesigner->currentText();
    recolher_campo(perCliente, m_v.perCliente);
    m_v.txtMascara_Cliente_Codigo = txtMascara_Cliente_Codigo->text();
    m_v.txtMascara_Cliente_Descricao = txtMascara_Cliente_Descricao->text();
}

void frm_DirectSell::mostrar()
{
    // Set for the whole method, so no change handler runs a rule while the controls are rewritten,
    // and recolher returns at once meanwhile.
    m_mostrando = true;
    const ValoresDirectSell& v = m_v;

    mostrar_campo(perFabricante, v.perFabricante);
    // Both radios are set, so the one that is not checked in m_v is cleared too.
    optCode_Automatico->setChecked(v.optCode_Automatico);
    optCode_Manual->setChecked(!v.optCode_Automatico);
    mostrar_lista(cboPadrao, v.cboPadrao);
    mostrar_texto(txtCodigo, v.txtCodigo);
    mostrar_texto(txtDesc_Prod, v.txtDesc_Prod);
    if (txtDescricaoTecnica->toPlainText() != v.txtDescricaoTecnica)
        txtDescricaoTecnica->setPlainText(v.txtDescricaoTecnica);
    mostrar_campo(perFornecedor, v.perFornecedor);
    mostrar_texto(txtReferencia_Fornecedor, v.txtReferencia_Fornecedor);
    optTipo_ProdutoAcabado->setChecked(v.optTipo_ProdutoAcabado);
    optTipo_Servico->setChecked(!v.optTipo_ProdutoAcabado);
    mostrar_lista(cboUnidade, v.cboUnidade);
    mostrar_numero(txtSell_Pric, v.txtSell_Pric);
    mostrar_numero(txtBuy_Price, v.txtBuy_Price);
    mostrar_lista(cboSPED_Tipo, v.cboSPED_Tipo);
    tabDescartavel->setCurrentIndex(v.pagina);

    mostrar_numero(txtAliquota_ICMS, v.txtAliquota_ICMS);
    mostrar_numero(txtBase_ICMS, v.txtBase_ICMS);
    mostrar_numero(txtAliquota_IPI, v.txtAliquota_IPI);
    mostrar_numero(txtAliquota_PIS, v.txtAliquota_PIS);
    mostrar_numero(txtAliquota_COFINS, v.txtAliquota_COFINS);
    mostrar_numero(txtTax3_Rate, v.txtTax3_Rate);
    mostrar_lista(cboSituacao_Trib_A, v.cboSituacao_Trib_A);
    mostrar_lista(cboSituacao_Trib_B, v.cboSituacao_Trib_B);
    mostrar_lista(cboCST_IPI, v.cboCST_IPI);
    mostrar_lista(cboCST_PIS, v.cboCST_PIS);
    mostrar_lista(cboCST_COFINS, v.cboCST_COFINS);
    // The NCM goes through the mask helper, and only when it differs.
    if (mskClass_Fiscal->Text() != v.mskClass_Fiscal)
        mod_Coletor::Definir_Texto_Mascara(mskClass_Fiscal, v.mskClass_Fiscal);
    mostrar_lista(cboHistorico, v.cboHistorico);
    mostrar_lista(cboHistorico_Usar, v.cboHistorico_Usar);

    mostrar_texto(txtDimensoes, v.txtDimensoes);
    mostrar_texto(txtAcabamento, v.txtAcabamento);
    // As in mostrar_lista, the designer items are rebuilt only when the list has changed; the edit
    // text is set afterwards.
    if (cboDesigner->property("itens").toStringList() != v.cboDesigner_itens) {
        cboDesigner->clear();
        cboDesigner->addItems(v.cboDesigner_itens);
        cboDesigner->setProperty("itens", v.cboDesigner_itens);
    }
    if (cboDesigner->currentText() != v.cboDesigner)
        cboDesigner->setEditText(v.cboDesigner);
    mostrar_campo(perCliente, v.perCliente);
    mostrar_texto(txtMascara_Cliente_Codigo, v.txtMascara_Cliente_Codigo);
    mostrar_texto(txtMascara_Cliente_Descricao, v.txtMascara_Cliente_Descricao);

    // What the item kind, the fiscal history and the edit look allow.
    const bool icms_ipi = v.campos_icms_ipi_habilitados();
    // The ICMS, IPI and NCM fields and both origin and CST lists share one switch. ISS, the
    // history's use list and the save button each follow their own.
    for (QWidget* campo : std::initializer_list<QWidget*> { txtBase_ICMS, txtAliquota_IPI, txtAliquota_ICMS,
                                                            mskClass_Fiscal, cboSituacao_Trib_A, cboSituacao_Trib_B })
        campo->setEnabled(icms_ipi);
    txtTax3_Rate->setEnabled(v.iss_habilitado());
    cboHistorico_Usar->setEnabled(v.historico_usar_habilitado());
    // The manual code is editable only in manual mode and while m_v.edicao is false; its
    // background follows the mode.
    txtCodigo->setEnabled(!v.optCode_Automatico && !v.edicao);
    fundo(txtCodigo, v.optCode_Automatico ? bgr(0xFFDBBF) : bgr(0xFFFFFF));
    cboPadrao->setEnabled(!v.edicao);
    optCode_Automatico->setEnabled(!v.edicao);
    optCode_Manual->setEnabled(!v.edicao);
    // When m_v.edicao is set, the buy price and the customer mask are hidden, and the code options
    // and the fiscal history are locked.
    txtBuy_Price->setVisible(!v.edicao);
    lblBuy_Price->setVisible(!v.edicao);
    fraHistorico->setEnabled(!v.edicao);
    grpMascaraCliente->setVisible(!v.edicao);
    cmdClose->setEnabled(v.salvar_habilitado);

    for (int i = 0; i < 2; ++i) {
        // A holder without a picture is cleared; its tag is set either way.
        const QImage foto = imagem(v.imgFoto[i]);
        if (foto.isNull())
            imgFoto[i]->clear();
        else
            imgFoto[i]->setPixmap(QPixmap::fromImage(foto));
        imgFoto[i]->setProperty("Tag", v.imgFoto[i].tag);
    }
    m_mostrando = false;
}

const ValoresDirectSell& frm_DirectSell::Valores()
{
    // Collects first, so the caller gets what the controls show now.
    recolher();
    return m_v;
}

// ---- the opener's members ---------------------------------------------------------------------

void frm_DirectSell::KYXLoad(const QString& sProd_Pkey)
{
    // Each opener member follows the same path: collect, apply the rule to m_v, show.
    recolher();
    disposable_products::KYXLoad(m_v, sProd_Pkey, *this);
    mostrar();
}

void frm_DirectSell::set_ShowFactory(bool value)
{
    recolher();
    Aplicar_ShowFactory(m_v, value);
    mostrar();
}

void frm_DirectSell::set_txtDesc_Prod(const QString& text)
{
    recolher();
    Aplicar_Descricao(m_v, text);
    mostrar();
}

void frm_DirectSell::set_mskClass_Fiscal(const QString& text)
{
    // The mask is written first and then collected, so m_v keeps the text as the mask field holds
    // it. Nothing else changes, so no mostrar follows.
    mod_Coletor::Definir_Texto_Mascara(mskClass_Fiscal, text);
    recolher();
}

void frm_DirectSell::Exibir()
{
    platform::ui::run_modal(*this);
}

bool frm_DirectSell::event(QEvent* event)
{
    // Each activation gives the description the focus while the manufacturer may be chosen.
    if (event->type() == QEvent::WindowActivate && m_v.ShowFactory && txtDesc_Prod->isEnabled())
        txtDesc_Prod->setFocus();
    return QDialog::event(event);
}

// ---- keys ---------------------------------------------------------------------------------------

bool frm_DirectSell::eventFilter(QObject* watched, QEvent* event)
{
    // Keys other than Enter and Esc, and any key while a popup such as an open combo list is up,
    // go their usual way.
    if (event->type() != QEvent::KeyPress || QApplication::activePopupWidget())
        return QDialog::eventFilter(watched, event);
    auto* tecla = static_cast<QKeyEvent*>(event);
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    if (!enter && tecla->key() != Qt::Key_Escape)
        return QDialog::eventFilter(watched, event);
    // The control the screen's focus is on; the key's own control when none has it yet.
    QWidget* focado = focusWidget();
    if (!focado)
        focado = qobject_cast<QWidget*>(watched);
    // Enter in the buy price is the save's (the field reports it), not the focus's.
    if (enter && focado == txtBuy_Price)
        return false;
    // Every other Enter or Esc is consumed here and never reaches the focused control.
    Form_KeyDown(tecla, focado);
    return true;
}

void frm_DirectSell::Form_KeyDown(QKeyEvent* key, QWidget* focused)
{
    // The control of the tab order that holds the focus (a combo's edit box, a field's code box).
    QWidget* atual = focused;
    // Example: with the focus in the designer combo's edit box, the walk climbs to the combo,
    // which holds a TabIndex. It stops at the screen itself when no such widget is found.
    while (atual && atual != this && !atual->property("TabIndex").isValid())
        atual = atual->parentWidget();
    if (key->key() == Qt::Key_Escape) {
        if (atual == txtDesc_Prod) {
            // Leaves at once: nothing asked, nothing saved, so the opener reports failure.
            m_v.Sucess = false;
            reject();
            return;
        }
        // Anywhere else, Esc goes to the previous control of the order, and Enter, below, to the
        // next.
        mod_Coletor::Mover_Foco(this, atual, mod_Coletor::FOCO_ANTERIOR, true);
        return;
    }
    mod_Coletor::Mover_Foco(this, atual, mod_Coletor::FOCO_PROXIMO, true);
}

// ---- buttons ------------------------------------------------------------------------------------

void frm_DirectSell::opcao_codigo(bool manual)
{
    if (m_mostrando)
        return;
    recolher();
    mostrar();
    // Choosing manual puts the cursor in the code box.
    if (manual)
        txtCodigo->setFocus();
}

void frm_DirectSell::cmdClose_Click()
{
    // A code typed and not yet confirmed (the save's shortcut pressed with the focus still in
    // its box) is looked up first, so the checks judge what will be saved.
    for (CodeDescriptionEdit* campo : { perFabricante, perFornecedor, perCliente })
        if (campo->isEnabled())
            campo->ConfirmCode();
    tratar([this] {
        recolher();
        disposable_products::cmdClose_Click(m_v, *this);
        mostrar();
    });
    // The screen closes with acceptance only when the save rule set Sucess; otherwise, and after
    // an error box, it stays open.
    if (m_v.Sucess)
        accept();
}

bool frm_DirectSell::ValuesValidation()
{
    recolher();
    const bool valido = disposable_products::ValuesValidation(m_v, *this);
    mostrar();
    return valido;
}

bool frm_DirectSell::KYXSave()
{
    recolher();
    const bool gravado = disposable_products::KYXSave(m_v, *this);
    mostrar();
    return gravado;
}

void frm_DirectSell::cmdCancelar_Click()
{
    bool sair = false;
    // The rule decides whether to leave and may ask the operator first. An exception keeps the
    // screen open.
    tratar([&] { sair = disposable_products::cmdCancelar_Click(m_v, *this); });
    if (sair)
        reject();
}

void frm_DirectSell::cmdFoto_Click()
{
    tratar([this] {
        recolher();
        frm_DirectSell_Foto foto(this);
        // Pictures and tags both ways: a choice not yet saved survives a second visit.
        for (int i = 0; i < 2; ++i) {
            foto.setPicture(i, imagem(m_v.imgFoto[i]));
            foto.setTag(i, m_v.imgFoto[i].tag);
        }
        platform::ui::run_modal(foto);
        // Leaving the picture dialog without success keeps m_v's pictures as they were.
        if (!foto.Success())
            return;
        for (int i = 0; i < 2; ++i) {
            // The chosen pictures return as PNG bytes and are shown at once by mostrar.
            m_v.imgFoto[i].imagem = bytes(foto.Picture(i));
            m_v.imgFoto[i].tag = foto.Tag(i);
        }
        mostrar();
    });
}

// ---- what the rules ask the screen to show ------------------------------------------------------

void frm_DirectSell::Avisar(const QString& texto)
{
    // The rules reach the operator only through these members, each of which passes on to the
    // shared disposable-product dialogs.
    dialogos_descartavel::avisar(this, texto);
}

void frm_DirectSell::Avisar_Critico(const QString& texto)
{
    dialogos_descartavel::avisar_critico(this, texto);
}

void frm_DirectSell::Exibir_Erro(const platform::Error& erro)
{
    mod_Coletor::Exibir_Erro(erro);
}

bool frm_DirectSell::Perguntar(const QString& texto)
{
    return dialogos_descartavel::perguntar(this, texto);
}

TelaDirectSell::Resposta frm_DirectSell::Perguntar_Sim_Nao_Cancelar(const QString& texto)
{
    // The save button is disabled while the operator decides.
    cmdClose->setEnabled(m_v.salvar_habilitado);
    return dialogos_descartavel::perguntar_sim_nao_cancelar(this, texto);
}

QString frm_DirectSell::Pesquisa_Generica(const QString& tabela, const QString& campo_pesquisa,
                                          const QString& campo_retorno, const QString& condicao,
                                          const QString& complemento, const QString& titulo)
{
    // The search is handed the table, columns, condition and complement exactly as the rule gives
    // them; no screen is passed.
    return dialogos_descartavel::pesquisa_generica(tabela, campo_pesquisa, campo_retorno, condicao, complemento,
                                                   titulo);
}

QString frm_DirectSell::Pesquisa_Fornecedor()
{
    return dialogos_descartavel::pesquisa_fornecedor();
}

QString frm_DirectSell::Pesquisa_Cliente()
{
    return dialogos_descartavel::pesquisa_cliente();
}
