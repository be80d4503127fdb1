/*
 * A composite field made of a code box, a search button and a read-only description. It never
 * looks anything up itself: each request goes out through the lookup signal, and ForceSearch is
 * the only place that emits it. ForceSearch refuses re-entry and records the key, the validity and
 * the code left in the box. ConfirmCode, run on editingFinished, compares the box against that
 * record, and ExpireCheck and Clear reset the record.
 */
#include "platform/ui/CodeDescriptionEdit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace platform::ui {

CodeDescriptionEdit::CodeDescriptionEdit(QWidget* parent)
    : QWidget(parent)
    , m_code(new QLineEdit(this))
    , m_description(new QLineEdit(this))
    , m_search(new QPushButton(u"..."_s, this))
{
    m_code->setObjectName(u"txtCode"_s);
    m_description->setObjectName(u"txtDescription"_s);
    m_search->setObjectName(u"cmdSearch"_s);
    m_description->setReadOnly(true);
    // Neither the description nor the button takes focus, so Tab passes only through the code box;
    // setFocusProxy sends focus given to the field to that box.
    m_description->setFocusPolicy(Qt::NoFocus);
    m_search->setFocusPolicy(Qt::NoFocus);
    m_search->setToolTip(u"Pesquisar (F4)"_s);
    m_code->setMaximumWidth(90);
    m_search->setFixedWidth(28);
    setFocusProxy(m_code);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_code);
    layout->addWidget(m_search);
    layout->addWidget(m_description, 1);

    // changed fires for every text change, including those made by setCode, setDescription and
    // Clear.
    connect(m_code, &QLineEdit::textChanged, this, &CodeDescriptionEdit::changed);
    connect(m_description, &QLineEdit::textChanged, this, &CodeDescriptionEdit::changed);
    // editingFinished comes on Enter or when the box loses focus; ConfirmCode decides whether a
    // lookup is needed.
    connect(m_code, &QLineEdit::editingFinished, this, &CodeDescriptionEdit::ConfirmCode);
    connect(m_search, &QPushButton::clicked, this, [this] { ForceSearch(0); });
    m_code->installEventFilter(this);
}

CodeDescriptionEdit::~CodeDescriptionEdit() = default;

QString CodeDescriptionEdit::Code() const
{
    return m_code->text();
}

void CodeDescriptionEdit::setCode(const QString& code)
{
    m_code->setText(code);
}

QString CodeDescriptionEdit::Description() const
{
    return m_description->text();
}

void CodeDescriptionEdit::setDescription(const QString& description)
{
    m_description->setText(description);
    // Shows the start of a description longer than the box.
    m_description->setCursorPosition(0);
}

void CodeDescriptionEdit::setCodeLength(int length)
{
    m_code_length = qMax(0, length);
    // Negative lengths become 0, and 0 gives 32767, QLineEdit's default maximum.
    m_code->setMaxLength(m_code_length > 0 ? m_code_length : 32767);
}

void CodeDescriptionEdit::ForceSearch(int mode)
{
    // A screen that answers by setting the code must not ask again from inside its answer.
    if (m_looking_up)
        return;
    m_looking_up = true;
    // The handler fills these by reference. It receives the previous key, and the answer is stored
    // only after the signal returns. With no handler connected, the key stays and valid ends
    // false.
    QString key = m_key;
    bool valid = false;
    int asked = mode;
    try {
        emit lookup(key, valid, asked);
    } catch (...) {
        // The flag is reset before rethrowing so later lookups are not blocked; key, validity and
        // the checked code are left as they were.
        m_looking_up = false;
        throw;
    }
    m_looking_up = false;
    m_key = key;
    m_valid = valid;
    // The box is read after the lookup, so a code the screen wrote during it counts as already
    // checked.
    m_checked_code = m_code->text();
    m_check_expired = false;
}

void CodeDescriptionEdit::Clear()
{
    m_code->clear();
    m_description->clear();
    m_key.clear();
    m_valid = false;
    m_checked_code.clear();
    m_check_expired = false;
}

void CodeDescriptionEdit::ConfirmCode()
{
    const QString code = m_code->text();
    // A changed code always asks. An unchanged one asks only after ExpireCheck, and not when the
    // box is empty.
    if (code != m_checked_code || (m_check_expired && !code.isEmpty()))
        ForceSearch(1);
}

void CodeDescriptionEdit::ExpireCheck()
{
    m_check_expired = true;
}

bool CodeDescriptionEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_code && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // F4 is honoured only while the button is enabled, and is consumed so the code box never
        // sees it.
        if (key->key() == Qt::Key_F4 && m_search->isEnabled()) {
            ForceSearch(0);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CodeDescriptionEdit::changeEvent(QEvent* event)
{
    // The button follows the field's enabled state, which is also what gates F4 above.
    if (event->type() == QEvent::EnabledChange)
        m_search->setEnabled(isEnabled());
    QWidget::changeEvent(event);
}

} // namespace platform::ui
