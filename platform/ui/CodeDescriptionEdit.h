#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace platform::ui {

// The suite's code-and-description field: a short code the operator types, the description
// the screen finds for it, and a search button. The field does not look anything up itself:
// it asks its screen through lookup(), in mode 1 to check the code now in the field (when a
// changed code is confirmed with Enter or left, or when asked with ForceSearch(1)) and in
// mode 0 to run a search (the button, F4, or ForceSearch(0)). The screen fills the code and
// the description and answers the key and whether the entry is valid; the field keeps the key.
// A code found invalid stays as typed, with the description the screen left.
class CodeDescriptionEdit : public QWidget
{
    Q_OBJECT

public:
    explicit CodeDescriptionEdit(QWidget* parent = nullptr);
    ~CodeDescriptionEdit() override;

    QString Code() const;
    void setCode(const QString& code);
    QString Description() const;
    void setDescription(const QString& description);
    // The code box takes at most this many characters; 0 for no limit.
    int CodeLength() const { return m_code_length; }
    void setCodeLength(int length);
    // The key the latest lookup returned.
    const QString& Key() const { return m_key; }
    // Whether the latest lookup answered valid.
    bool Valid() const { return m_valid; }

    // Raises the lookup in the mode given (0 search, 1 validate the code in the field).
    void ForceSearch(int mode);
    // Empties code, description and key.
    void Clear();
    // Raises the lookup in mode 1 when the code in the box is not the one the latest lookup
    // left: a code typed and not yet confirmed, as when a button's shortcut is pressed while the
    // focus is still in the box. Nothing happens for a code already looked up.
    void ConfirmCode();
    // The next confirmation looks the code up again even when it comes back unchanged, for a
    // screen that dropped what the latest lookup gave it.
    void ExpireCheck();

    QLineEdit* code_box() const { return m_code; }
    QPushButton* search_button() const { return m_search; }

signals:
    // The screen sets key and valid; mode tells it what is asked, passed as the suite passes it.
    void lookup(QString& key, bool& valid, int& mode);
    // The code or the description changed, by the operator or by code.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLineEdit* m_code;
    QLineEdit* m_description;
    QPushButton* m_search;
    int m_code_length = 0;
    QString m_key;
    bool m_valid = false;
    // The code as the latest lookup left it: leaving the box without a change asks nothing.
    QString m_checked_code;
    // The screen dropped what the latest lookup gave: the next confirmation asks again.
    bool m_check_expired = false;
    bool m_looking_up = false;
};

} // namespace platform::ui
