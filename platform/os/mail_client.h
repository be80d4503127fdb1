#pragma once

#include <QString>
#include <QStringList>

namespace platform::os {

// Whether a text looks like one e-mail address: a local part, "@" and a domain, with no blank,
// no control character and no leading "-" (so that it can never be read as a program's option).
bool is_mail_address(const QString& address);

// A recipient text split at ";": the addresses that look like addresses (lower-cased, in their
// order) and the pieces that do not (as written, trimmed). Empty pieces are skipped.
struct MailRecipients
{
    QStringList accepted;
    QStringList refused;
};
MailRecipients mail_recipients(const QString& text);

// How a mail client took a message handed to it.
struct MailHandOff
{
    enum class Outcome {
        HandedOver, // ended well within the watch, or still running when it ended
        NotStarted, // the program could not be started
        Failed, // it ended within the watch with a non-zero status or a signal
    };
    Outcome outcome = Outcome::NotStarted;
    int exit_code = 0; // Failed: its exit status, or the signal's number when signal is true
    bool signal = false;
    QString reason; // NotStarted: why; Failed: the first lines of its standard error
};

// Starts a mail client with the arguments, each one argument as given (no shell), in a session
// of its own so that it outlives the terminal, and watches it for watch_ms, letting events other
// than the user's input through meanwhile. A client still running then counts as handed over.
MailHandOff hand_to_mail_client(const QString& program, const QStringList& arguments, int watch_ms = 5000);

} // namespace platform::os
