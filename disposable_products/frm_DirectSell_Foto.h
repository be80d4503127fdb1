#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <array>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

// The picture dialog of the disposable-product screen: the product's small (0) and large (1)
// pictures, each replaced from a file or cleared. It writes nothing: it hands back each
// picture with its tag, which tells the save what to do ("" keep, a file's full path store
// it, "EXCLUIR" remove it). The caller hands in pictures and tags and reads both back when
// Success; a cancelled or failed file choice leaves the half as it was.
class frm_DirectSell_Foto : public QDialog
{
    Q_OBJECT

public:
    explicit frm_DirectSell_Foto(QWidget* parent = nullptr);

    bool Success() const { return m_success; }

    // imgFoto(i): its picture and its tag.
    QImage Picture(int index) const { return m_picture[idx(index)]; }
    void setPicture(int index, const QImage& picture);
    QString Tag(int index) const { return m_tag[idx(index)]; }
    void setTag(int index, const QString& tag) { m_tag[idx(index)] = tag; }

    // The controls, for the caller's tests.
    QLabel* imgFoto(int index) const { return m_img[idx(index)]; }
    QLabel* lblFoto_Dimensao(int index) const { return m_dimensao[idx(index)]; }
    QCheckBox* chkFoto_Redimensionar(int index) const { return m_redimensionar[idx(index)]; }

private:
    static int idx(int index) { return index == 1 ? 1 : 0; }
    void build();
    void cmdFoto_Novo_Click(int index);
    void cmdFoto_Abrir_Click(int index);
    void chkFoto_Redimensionar_Click(int index);
    void mostrar(int index);

    bool m_success = false;
    std::array<QImage, 2> m_picture;
    std::array<QString, 2> m_tag;

    std::array<QPushButton*, 2> m_novo {};
    std::array<QPushButton*, 2> m_abrir {};
    std::array<QCheckBox*, 2> m_redimensionar {};
    std::array<QFrame*, 2> m_panel {};
    std::array<QLabel*, 2> m_img {};
    std::array<QLabel*, 2> m_dimensao {};
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdCancelar = nullptr;
};
