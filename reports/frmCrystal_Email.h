#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "Exportação para Cliente de E-Mail": the mail client, the recipients and the extra
// attachments configured for the report.
class frmCrystal_Email : public QDialog
{
    Q_OBJECT
public:
    explicit frmCrystal_Email(QWidget* parent = nullptr);

    // Reads the extra attachments configured for the report (settings "<REPORT>_ANXO_...").
    void Report_Name(const QString& value);
    void Cust_Pkey(const QString& value) { m_Cust_Pkey = value; }
    qint32 ClienteEmail() const;
    bool Success() const { return m_Success; }

    QLabel* lblHelp = nullptr;
    QComboBox* cboEmail = nullptr;
    QLineEdit* txtDestinatario = nullptr;
    QPushButton* cmdAdd_Contact = nullptr;
    QTreeWidget* rptFiles = nullptr;
    QPushButton* cmdRemove = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancelar = nullptr;

private:
    void cboEmail_Click();
    void cmdRemove_Click();
    void cmdAdd_Contact_Click();
    void cmdOk_Click();
    void cmdCancelar_Click();

    QString m_Report_Name;
    QString m_Cust_Pkey;
    bool m_Success = false;
};
