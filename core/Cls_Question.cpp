/*
 * Shows one modal question dialog, built fresh on each call: the type picks which buttons stay,
 * then optional font size, label top and auto-close timer are applied before the dialog runs
 * modally, and its own Success() is returned.
 */
#include "core/Cls_Question.h"

#include "core/frmQuestion.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

bool Cls_Question::ShowQuestion(const QString& sMessage, int QuestionType, int iAutoClose_Milissecons,
                                float sngFontSize, qint16 iTop)
{
    // A new dialog for every call, so each starts from the designed layout.
    frmQuestion dialog;
    dialog.lblQuestion->setText(sMessage);
    switch (QuestionType) {
    case 0:
        dialog.cmdSim_1->hide();
        break;
    case 1:
        dialog.cmdSim_0->hide();
        dialog.cmdNao->hide();
        break;
    case 2:
        dialog.cmdSim_0->hide();
        dialog.cmdNao->hide();
        dialog.cmdSim_1->hide();
        // With no buttons shown, the label drops by px(800); a positive iTop below replaces this
        // vertical position.
        dialog.lblQuestion->move(dialog.lblQuestion->x(), dialog.lblQuestion->y() + platform::ui::px(800));
        break;
    default:
        break;
    }
    if (sngFontSize > 0) {
        QFont font = dialog.lblQuestion->font();
        font.setPointSizeF(sngFontSize);
        dialog.lblQuestion->setFont(font);
    }
    if (iTop > 0)
        dialog.lblQuestion->move(dialog.lblQuestion->x(), platform::ui::px(iTop));
    // Only a positive interval arms tmrMsg; zero or a negative value leaves it stopped.
    if (iAutoClose_Milissecons > 0) {
        dialog.tmrMsg->setInterval(iAutoClose_Milissecons);
        dialog.tmrMsg->start();
    }
    platform::ui::run_modal(dialog);
    return dialog.Success();
}
