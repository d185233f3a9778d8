#pragma once
// What a standings view was last built from: its class round and the round's change count then.
// A refresh that finds the same round at the same count has nothing new to show.

#include <cstdint>
#include <string>

class RoundChangeMark {
public:
    // True unless the view was last built from this round at this count.
    bool Moved(const std::string& round, int64_t changes) const {
        return !built_ || round != round_ || changes != changes_;
    }
    // Called once the view holds what was read after the count was.
    void Built(const std::string& round, int64_t changes) {
        round_ = round;
        changes_ = changes;
        built_ = true;
    }
    void Forget() { built_ = false; }

private:
    std::string round_;
    int64_t changes_ = 0;
    bool built_ = false;
};
