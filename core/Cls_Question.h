#pragma once

#include <QString>

// The terminal's questions and notices: 0 "&Sim"/"&Não", 1 one "&Ok", 2 no button (closes
// itself). Returns true for "Sim", "Ok" or the auto-close.
class Cls_Question
{
public:
    bool ShowQuestion(const QString& sMessage, int QuestionType, int iAutoClose_Milissecons = 0, float sngFontSize = -1,
                      qint16 iTop = -1);
};
