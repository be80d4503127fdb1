#include "core/mod_Coletor_Screen.h"

#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "platform/os/links.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace mod_Coletor {

namespace {

// The error box carries the application's own name, not the terminal's long title.
const QString kTituloAplicacao = QStringLiteral("Tolvex");
const char* const kTabIndex = "TabIndex";

QLabel* icon_label(QWidget& parent, int choice, int size)
{
    QStyle::StandardPixmap pixmap;
    switch (choice) {
    case 1:
        pixmap = QStyle::SP_MessageBoxInformation;
        break;
    case 2:
        pixmap = QStyle::SP_MessageBoxWarning;
        break;
    case 3:
        pixmap = QStyle::SP_MessageBoxQuestion;
        break;
    case 4:
        pixmap = QStyle::SP_MessageBoxCritical;
        break;
    default:
        return nullptr;
    }
    auto* label = new QLabel(&parent);
    label->setPixmap(parent.style()->standardIcon(pixmap, nullptr, &parent).pixmap(size, size));
    label->setAlignment(Qt::AlignTop);
    return label;
}

QLabel* text_label(QWidget& parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, &parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A row of the dialog: an optional icon beside a label.
void add_row(QVBoxLayout& layout, QLabel* icon, QLabel* label)
{
    auto* row = new QHBoxLayout;
    if (icon)
        row->addWidget(icon);
    row->addWidget(label, 1);
    layout.addLayout(row);
}

std::optional<int> tab_index(const QWidget* control)
{
    const QVariant value = control->property(kTabIndex);
    bool ok = false;
    const int index = value.toInt(&ok);
    if (!value.isValid() || !ok)
        return std::nullopt;
    return index;
}

QWidget* control_with_tab_index(QWidget* form, int index)
{
    const QList<QWidget*> controls = form->findChildren<QWidget*>();
    for (QWidget* control : controls)
        if (tab_index(control) == index)
            return control;
    return nullptr;
}

bool can_take_focus(const QWidget* control)
{
    return control->isVisible() && control->focusPolicy() != Qt::NoFocus;
}

} // namespace

void Centralizar_Form(QWidget* form)
{
    if (!form)
        return;
    QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const int left = area.width() / 2 - form->width() / 2;
    const int top = area.height() / 2 - form->height() / 2;
    form->move(area.left() + left, area.top() + top);
}

int Exibir_Erro(const std::exception& erro, bool, bool)
{
    const auto* error = dynamic_cast<const platform::Error*>(&erro);
    const QString description = error ? error->description() : QString::fromUtf8(erro.what());
    platform::ui::message_box(QMessageBox::NoIcon, kTituloAplicacao,
                              QStringLiteral("Ocorreu a falha abaixo:") + QStringLiteral("\r\n\r\n") + description,
                              QMessageBox::Ok);
    return 0;
}

int Exibir_TaskDialog(QWidget* owner, const QString& main_instruction, const QString& content,
                      const QString& extra_text, const QString& window_title, const QString& footer, int common_buttons,
                      int main_icon, int footer_icon)
{
    QDialog dialog(owner);
    dialog.setWindowTitle(window_title);
    // Over the terminal the box reads and is worked as the terminal's own boxes: given before
    // the buttons are made, so that they take its buttons' size, and to each text, which the
    // style sheet would otherwise leave in the application's type.
    const bool terminal = platform::ui::over_terminal(owner);
    if (terminal)
        platform::ui::apply_terminal_box_look(dialog);
    const auto texto = [&](const QString& name, const QString& text) {
        QLabel* label = text_label(dialog, name, text);
        if (terminal)
            label->setFont(dialog.font());
        return label;
    };
    auto* layout = new QVBoxLayout(&dialog);

    QLabel* instruction = texto(QStringLiteral("lblInstrucao"), main_instruction);
    QFont bigger = instruction->font();
    bigger.setBold(true);
    bigger.setPointSizeF(bigger.pointSizeF() * 1.25);
    instruction->setFont(bigger);
    add_row(*layout, icon_label(dialog, main_icon, 32), instruction);
    if (!content.isEmpty())
        layout->addWidget(texto(QStringLiteral("lblConteudo"), content));
    if (!extra_text.isEmpty())
        layout->addWidget(texto(QStringLiteral("lblExtra"), extra_text));

    const int wanted = common_buttons & (TD_OK | TD_SIM | TD_NAO);
    const int buttons = wanted ? wanted : TD_OK;
    auto* button_row = new QHBoxLayout;
    button_row->addStretch(1);
    auto add_button = [&](int flag, const QString& name, const QString& caption) {
        if (!(buttons & flag))
            return;
        auto* button = new QPushButton(caption, &dialog);
        button->setObjectName(name);
        // A finger's size, as the message box's buttons: under an owner that frames its buttons
        // by style sheet, a bare button is only as large as its caption and the frame cuts it.
        // Over the terminal the terminal box's look gives the size, in the type of its text.
        if (terminal) {
            button->setFont(dialog.font());
        } else {
            const QFontMetrics medida = button->fontMetrics();
            button->setMinimumSize(std::max(medida.horizontalAdvance(u'M') * 7, medida.horizontalAdvance(caption) + 34),
                                   medida.height() * 2);
        }
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, flag] { dialog.done(flag); });
        button_row->addWidget(button);
    };
    add_button(TD_OK, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    add_button(TD_SIM, QStringLiteral("cmdSim"), QStringLiteral("&Sim"));
    add_button(TD_NAO, QStringLiteral("cmdNao"), QStringLiteral("&Não"));
    layout->addLayout(button_row);

    if (!footer.isEmpty())
        add_row(*layout, icon_label(dialog, footer_icon, 16), texto(QStringLiteral("lblRodape"), footer));

    const int result = platform::ui::run_modal(dialog);
    if (result == TD_OK || result == TD_SIM || result == TD_NAO)
        return result;
    // Closed without a button: the cautious answer.
    if (buttons & TD_NAO)
        return TD_NAO;
    return (buttons & TD_OK) ? TD_OK : TD_SIM;
}

void Cursor_Padrao()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
}

void instalar_ampulheta_na_espera_do_banco()
{
    platform::db::set_lock_wait_observer([](bool waiting) {
        if (!qGuiApp)
            return;
        if (waiting)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

void Processar_Eventos(const QString& status)
{
    Q_UNUSED(status);
    QCoreApplication::processEvents();
}

void Focar_Controle(QWidget* control)
{
    if (!control || !control->isVisible() || !control->isEnabled())
        return;
    control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setSelection(0, int(edit->text().size()));
}

QWidget* Mover_Foco(QWidget* form, QWidget* current, int direction, bool select, qint16 start_index, bool without_focus)
{
    if (!form || !current)
        return nullptr;
    if (direction != FOCO_PROXIMO && direction != FOCO_ANTERIOR)
        return nullptr;
    const int step = direction == FOCO_PROXIMO ? 1 : -1;

    int search;
    if (start_index == -1) {
        const std::optional<int> own = tab_index(current);
        if (!own)
            return nullptr;
        search = *own;
    } else {
        // One step back, so that the search starts at start_index itself.
        search = start_index - step;
    }

    // Every pass moves the wanted index one step, and the indices in use are finite, so the
    // search ends.
    QWidget* reached = nullptr;
    for (;;) {
        QWidget* control = control_with_tab_index(form, search + step);
        if (!control)
            return nullptr;
        search += step;
        if (!control->isEnabled())
            continue;
        if (!without_focus) {
            if (!can_take_focus(control))
                continue;
            control->setFocus(Qt::TabFocusReason);
        }
        reached = control;
        break;
    }
    if (select && !without_focus)
        Focar_Controle(reached);
    return reached;
}

void Definir_Texto_Mascara(QLineEdit* box, const QString& text)
{
    if (!box)
        return;
    box->setSelection(0, int(box->displayText().size()));
    if (text.isEmpty())
        box->del();
    else
        box->insert(text);
}

void Grid_Definir_Celula(QTableWidget* grid, const QString& text, int column, qint16 row)
{
    if (!grid)
        return;
    const bool in_range = column >= 0 && column < grid->columnCount() && row >= 0
        && (column == 0 || (row == 0 ? grid->rowCount() > 0 : row <= grid->rowCount()));
    if (!in_range)
        throw platform::Error(
            381, QStringLiteral("mod_Coletor.Grid_Definir_Celula"),
            QStringLiteral("Índice de linha ou coluna inválido (linha %1, coluna %2).").arg(row).arg(column));
    if (column == 0)
        grid->insertRow(grid->rowCount());
    const int target = (row == 0 || column == 0) ? grid->rowCount() - 1 : row - 1;
    if (QTableWidgetItem* item = grid->item(target, column))
        item->setText(text);
    else
        grid->setItem(target, column, new QTableWidgetItem(text));
}

void Abrir_Link(const QString& target)
{
    try {
        const QUrl url = platform::os::link_url(target);
        if (!url.isValid())
            return;
        if (url.isLocalFile()) {
            // A document is handed to its viewer; a program or launcher named as a "document"
            // would be run instead, so those are refused.
            const QFileInfo file(url.toLocalFile());
            if (!file.exists() || (file.isFile() && file.isExecutable())
                || file.suffix().compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0)
                return;
        }
        platform::os::open_link(target);
    } catch (...) {
        // Opening a link is a convenience; its failure must not disturb the screen.
    }
}

} // namespace mod_Coletor
