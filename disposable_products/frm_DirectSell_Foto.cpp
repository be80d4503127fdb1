/*
 * Builds a dialog with two picture halves side by side, each with a clear button, an open button,
 * a fit checkbox, a sunken panel holding the picture label, and a dimensions label. The buttons
 * change the half's picture and tag, then mostrar redraws that half from the picture and the
 * checkbox. Save and Close only set m_success and close the dialog; the caller reads the pictures
 * and tags back afterwards.
 */
#include "disposable_products/frm_DirectSell_Foto.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "disposable_products/aparencia.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

using namespace Qt::Literals::StringLiterals;
using platform::ui::px;
using platform::ui::px_rect;

namespace {

// The inside of a picture's panel, where a fitted picture is stretched.
constexpr int kFitWidthTwips = 5505;
// In twips, converted by px like every geometry here; from the label's 60-twip offset the fitted
// picture stays inside the 5655 x 3375 panel.
constexpr int kFitHeightTwips = 3225;

} // namespace

frm_DirectSell_Foto::frm_DirectSell_Foto(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"frm_DirectSell_Foto"_s);
    setWindowTitle(u" Inserir Imagem"_s);
    build();
}

void frm_DirectSell_Foto::build()
{
    disposable_products::aparencia_descartavel(*this, 12075, 5130);

    for (int i = 0; i < 2; ++i) {
        // Half 1 repeats half 0's layout shifted right by 6120 twips.
        const int x = i == 0 ? 0 : 6120;
        // Object names carry the half's index, as "(0)" or "(1)".
        const QString n = u"(%1)"_s.arg(i);

        m_novo[i] = new QPushButton(this);
        m_novo[i]->setObjectName(u"cmdFoto_Novo"_s + n);
        m_novo[i]->setGeometry(px_rect(120 + x, 120, 375, 375));
        m_novo[i]->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
        m_novo[i]->setToolTip(u"Limpar a imagem"_s);

        m_abrir[i] = new QPushButton(this);
        m_abrir[i]->setObjectName(u"cmdFoto_Abrir"_s + n);
        m_abrir[i]->setGeometry(px_rect(540 + x, 120, 375, 375));
        m_abrir[i]->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
        m_abrir[i]->setToolTip(u"Abrir uma imagem"_s);

        m_redimensionar[i] = new QCheckBox(u" Redimensionar para caber na tela"_s, this);
        m_redimensionar[i]->setObjectName(u"chkFoto_Redimensionar"_s + n);
        m_redimensionar[i]->setGeometry(px_rect(1020 + x, 240, 3375, 195));

        m_panel[i] = new QFrame(this);
        m_panel[i]->setObjectName(u"panImage"_s + n);
        m_panel[i]->setGeometry(px_rect(120 + x, 540, 5655, 3375));
        m_panel[i]->setFrameShape(QFrame::Panel);
        m_panel[i]->setFrameShadow(QFrame::Sunken);

        m_img[i] = new QLabel(m_panel[i]);
        m_img[i]->setObjectName(u"imgFoto"_s + n);
        m_img[i]->setGeometry(px_rect(60, 60, 3525, 3060));
        m_img[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);

        m_dimensao[i] = new QLabel(u"Dimensões: 0 x 0 Pixels"_s, this);
        m_dimensao[i]->setObjectName(u"lblFoto_Dimensao"_s + n);
        m_dimensao[i]->move(px(120 + x), px(3960));
        m_dimensao[i]->adjustSize();

        // i is captured by value, so each lambda acts on its own half.
        connect(m_novo[i], &QPushButton::clicked, this, [this, i] { cmdFoto_Novo_Click(i); });
        connect(m_abrir[i], &QPushButton::clicked, this, [this, i] { cmdFoto_Abrir_Click(i); });
        connect(m_redimensionar[i], &QCheckBox::toggled, this, [this, i] { chkFoto_Redimensionar_Click(i); });
    }

    auto* fraLabel = new QFrame(this);
    fraLabel->setObjectName(u"fraLabel(1)"_s);
    fraLabel->setGeometry(px_rect(60, 4260, 11835, 135));
    fraLabel->setFrameShape(QFrame::HLine);
    fraLabel->setFrameShadow(QFrame::Sunken);

    cmdClose = new QPushButton(u"&Salvar"_s, this);
    cmdClose->setObjectName(u"cmdClose"_s);
    cmdClose->setGeometry(px_rect(8580, 4500, 1635, 495));
    cmdCancelar = new QPushButton(u"&Fechar"_s, this);
    cmdCancelar->setObjectName(u"cmdCancelar"_s);
    cmdCancelar->setGeometry(px_rect(10260, 4500, 1635, 495));

    // Save only records success and accepts; the pictures and tags are already in the members for
    // the caller to read.
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        m_success = true;
        accept();
    });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] {
        m_success = false;
        reject();
    });
}

void frm_DirectSell_Foto::setPicture(int index, const QImage& picture)
{
    // Through idx, any index other than 1 writes half 0, e.g. setPicture(5, p) fills half 0. The
    // tag and the dimensions label are left as they were; the caller sets the tag with setTag.
    m_picture[idx(index)] = picture;
    mostrar(idx(index));
}

void frm_DirectSell_Foto::mostrar(int i)
{
    QLabel* img = m_img[i];
    // A cleared half returns the label to its built size of 3525 x 3060 twips, so an earlier
    // stretched or picture-sized label does not linger.
    if (m_picture[i].isNull()) {
        img->clear();
        img->setScaledContents(false);
        img->resize(px(3525), px(3060));
        return;
    }
    img->setPixmap(QPixmap::fromImage(m_picture[i]));
    // When checked, the picture is stretched to the fit size whatever its proportions, e.g. an 800
    // x 600 image fills 5505 x 3225 twips.
    if (m_redimensionar[i]->isChecked()) {
        img->setScaledContents(true);
        img->resize(px(kFitWidthTwips), px(kFitHeightTwips));
    } else {
        // Unstretched, the image takes the picture's own size.
        img->setScaledContents(false);
        // An 800 x 600 image makes the label 800 x 600 pixels; as a child of the panel, it is
        // clipped at the panel's edge.
        img->resize(m_picture[i].size());
    }
}

void frm_DirectSell_Foto::cmdFoto_Novo_Click(int i)
{
    m_picture[i] = QImage();
    // Clearing is recorded as the tag "EXCLUIR", which asks the save to remove the stored picture;
    // an empty picture alone would say nothing.
    m_tag[i] = u"EXCLUIR"_s;
    m_dimensao[i]->setText(u"Dimensões: 0 x 0"_s);
    m_dimensao[i]->adjustSize();
    mostrar(i);
}

void frm_DirectSell_Foto::cmdFoto_Abrir_Click(int i)
{
    // A cancelled or failed choice leaves the half as it was: it is no request to clear it.
    const std::optional<QString> arquivo = platform::ui::file_dialog().open_file(
        this, u"Procurar foto ou imagem de produto..."_s, mod_Coletor::Pasta_Programa(),
        u"Arquivos de Imagens (JPEG ou BITMAP)|*.bmp;*.jpg"_s);
    // A path that is not a regular file, such as a folder, is ignored in the same way.
    if (!arquivo || !QFileInfo(*arquivo).isFile())
        return;

    QImageReader leitor(*arquivo);
    // The file's orientation metadata is not applied, so the picture is taken as its pixels are
    // stored.
    leitor.setAutoTransform(false);
    const QImage imagem = leitor.read();
    // An unreadable file only warns; the half's picture, tag and label stay unchanged.
    if (imagem.isNull()) {
        platform::ui::message_box(
            QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
            u"Não foi possível carregar a imagem. Certifique-se de que ela é uma imagem válida do tipo BMP ou JPG."_s,
            QMessageBox::Ok, this);
        return;
    }
    m_picture[i] = imagem;
    // The full path becomes the tag, from which the save reads the file to store.
    m_tag[i] = QFileInfo(*arquivo).absoluteFilePath();
    m_dimensao[i]->setText(u"Dimensões: %1 x %2 Pixels"_s.arg(imagem.width()).arg(imagem.height()));
    m_dimensao[i]->adjustSize();
    mostrar(i);
}

void frm_DirectSell_Foto::chkFoto_Redimensionar_Click(int i)
{
    // Toggling only redraws the half; its picture and tag stay as they are.
    mostrar(i);
}
