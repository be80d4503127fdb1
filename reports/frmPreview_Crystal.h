#pragma once

#include <QDialog>
#include <memory>

class QMenu;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace platform::report_engine {
class Report;
class ReportViewer;
} // namespace platform::report_engine

// The preview of a report that the report run has filled: page viewer, printer setup,
// printing, export to a file, sending by e-mail and closing.
class frmPreview_Crystal : public QDialog
{
    Q_OBJECT
public:
    explicit frmPreview_Crystal(QWidget* parent = nullptr);
    ~frmPreview_Crystal() override;

    void Cust_Pkey(const QString& value) { m_Cust_Pkey = value; }
    void EMail(const QString& value) { m_EMail = value; }
    // Characters no file name may hold (\ / : * ? " < > |) become blanks.
    void Export_FileName(const QString& value);
    void Report_Filename(const QString& value) { m_Report_Filename = value; }
    void Subject(const QString& value) { m_Subject = value; }
    // "\" reads as "/"; a "/" is appended to a value that does not end with one.
    void FilePath(const QString& value);
    void Filename(const QString& value) { m_Filename = value; }

    // Exports the report in the format given (14, 31, 35 or 36; other numbers as 31) and hands
    // the file to the mail client chosen in frmCrystal_Email.
    void SendMail(qint32 eFormat, const QString& sReport_Name);

    // Toolbar keys: "Exportar", "Email", "Printer_Setup", "Printer", "Sair".
    void tbrCrystal_C_ButtonClick(const QString& key);
    // E-mail menu keys: "PDF", "RTF", "DOC", "XLS".
    void tbrCrystal_C_ButtonMenuClick(const QString& key);
    void cmdSize_Click();

    // The folder exports go to: FilePath, or the program folder when that names no folder.
    QString export_folder() const;

    platform::report_engine::ReportViewer* crxViewer = nullptr;
    QStatusBar* stdStatus = nullptr;
    QToolBar* tbrCrystal_C = nullptr;
    QPushButton* cmdSize = nullptr;

private:
    void export_with_dialog(const QString& proposed);

    QString m_Cust_Pkey, m_EMail, m_Export_FileName, m_Report_Filename, m_Subject, m_FilePath, m_Filename;
};
