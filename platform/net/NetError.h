#pragma once
// Every failure of the network layer: no route, refused, closed early, time-out.

#include <stdexcept>
#include <string>

namespace platform::net {

class NetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform::net
