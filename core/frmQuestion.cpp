#include "core/frmQuestion.h"

#include "core/mod_Coletor_Screen.h"
#include "platform/ui/terminal_look.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace platform::ui;

frmQuestion::frmQuestion(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQuestion"));
    apply_dialog_look(*this, 10695, 3915);

    lblQuestion = add_label(*this, QStringLiteral("lblQuestion"), QRect(300, 420, 10140, 3192), QString(), 18);
    cmdSim_0
        = add_button(*this, QStringLiteral("cmdSim_0"), QRect(480, 2100, 4815, 1395), QStringLiteral("&Sim"), 15.75);
    cmdNao = add_button(*this, QStringLiteral("cmdNao"), QRect(5400, 2100, 4815, 1395), QStringLiteral("&Não"), 15.75);
    cmdSim_1
        = add_button(*this, QStringLiteral("cmdSim_1"), QRect(2940, 2100, 4815, 1395), QStringLiteral("&Ok"), 15.75);
    add_frame_strip(*this, 0, 60, 60, 135, 3795);
    add_frame_strip(*this, 1, 10500, 60, 135, 3795);
    add_frame_strip(*this, 2, 180, 3720, 10335, 135);
    add_frame_strip(*this, 3, 180, 60, 10395, 135);
    // The buttons stand over the label's lower part, as designed.
    cmdSim_0->raise();
    cmdNao->raise();
    cmdSim_1->raise();

    tmrMsg = new QTimer(this);
    tmrMsg->setObjectName(QStringLiteral("tmrMsg"));
    tmrMsg->setSingleShot(true);

    // Enter presses the button that has the focus, and the focus starts on "&Não", the
    // suite's default answer: an Enter from a scanner never confirms a question.
    for (QPushButton* b : { cmdSim_0, cmdNao, cmdSim_1 })
        b->setAutoDefault(true);
    cmdNao->setDefault(true);
    mark_focus(*this);
    // Esc is no answer: a question closes by its buttons, a notice by its button or its time.
    escape_keeps_open(*this);

    connect(cmdSim_0, &QPushButton::clicked, this, &frmQuestion::cmdSim_Click);
    connect(cmdSim_1, &QPushButton::clicked, this, &frmQuestion::cmdSim_Click);
    connect(cmdNao, &QPushButton::clicked, this, &frmQuestion::cmdNao_Click);
    connect(tmrMsg, &QTimer::timeout, this, &frmQuestion::cmdSim_Click);

    mod_Coletor::Centralizar_Form(this);
}

void frmQuestion::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The caller chose which buttons show only after construction.
    if (cmdNao->isVisibleTo(this))
        cmdNao->setFocus();
    else if (cmdSim_1->isVisibleTo(this)) {
        cmdSim_1->setDefault(true);
        cmdSim_1->setFocus();
    }
}

void frmQuestion::cmdSim_Click()
{
    tmrMsg->stop();
    m_success = true;
    done(QDialog::Accepted);
}

void frmQuestion::cmdNao_Click()
{
    tmrMsg->stop();
    m_success = false;
    done(QDialog::Rejected);
}
