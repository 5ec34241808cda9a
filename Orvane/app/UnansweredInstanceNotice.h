#pragma once

#include <QString>

#include <optional>

namespace orvane {

class SingleInstance;

// What a start tells the player when the running Orvane took its request but did not answer (it is
// stopped or stuck): which process it is and what to do, since this start opens no window of its own.
class UnansweredInstanceNotice final {
public:
    // "Orvane is already running as process <id> but does not answer." (without the id when unknown).
    static QString text(std::optional<qint64> process);
    // What the player can do about it.
    static QString advice(std::optional<qint64> process);

    // Shows the notice until the player closes it, or until the running Orvane answers after all (its
    // window is then in front). Returns the start's exit code: 0 when it answered, else 1.
    static int show(SingleInstance& instance);
};

} // namespace orvane
