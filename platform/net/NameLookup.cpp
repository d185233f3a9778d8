/*
 * Resolves a host name by a deadline: the blocking system call runs on a detached thread while the
 * caller waits on a condition variable. A numeric address is parsed first on the caller's own
 * thread and skips the rest. Callers that want the same host and family while a lookup runs join
 * it through the registry instead of starting another. The worker fills the shared record, takes
 * it out of the registry and wakes the waiters, all under the registry's mutex.
 */
#include "platform/net/NameLookup.h"

#include <netdb.h>
#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::net {

namespace {

// Held by shared pointers in the worker, the registry and each waiter, so it stays valid whichever
// of them lets go first.
struct Lookup {
    bool done = false;
    bool givenUp = false;  // a caller's deadline passed while it was unanswered
    int error = 0;
    std::vector<HostAddress> found;  // port 0
};

// Lookups in flight by host; shared with their threads. Never destroyed: a lookup thread may
// still end after the program's static objects are gone.
struct Registry {
    // Guards the map and the fields of the records in it.
    std::mutex mutex;
    std::condition_variable ended;
    std::map<std::string, std::shared_ptr<Lookup>> running;
};

Registry& Lookups() {
    static auto* registry = new Registry;
    return *registry;
}

std::vector<HostAddress> Addresses(const addrinfo* list) {
    std::vector<HostAddress> result;
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        // An address longer than the storage is left out, since the copy below would run past its
        // end.
        if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
        HostAddress address;
        std::memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
        address.size = entry->ai_addrlen;
        address.family = entry->ai_family;
        char text[NI_MAXHOST] = {};
        // When this fails the text stays empty and the address is still returned.
        if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0,
                        NI_NUMERICHOST) == 0)
            address.text = text;
        result.push_back(std::move(address));
    }
    return result;
}

int SystemLookup(const std::string& host, bool ipv4Only, bool numericOnly,
                 std::vector<HostAddress>& found) {
    addrinfo hints{};
    hints.ai_family = ipv4Only ? AF_INET : AF_UNSPEC;
    // Without a socket type getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICHOST only parses the text and asks no name server, so that call can run on the
    // caller's thread.
    hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
    addrinfo* list = nullptr;
    const int error = getaddrinfo(host.c_str(), nullptr, &hints, &list);
    if (error == 0) {
        found = Addresses(list);
        freeaddrinfo(list);
    }
    return error;
}

void SetPort(std::vector<HostAddress>& addresses, int port) {
    for (HostAddress& address : addresses) {
        const auto networkPort = htons(static_cast<std::uint16_t>(port));
        if (address.family == AF_INET)
            reinterpret_cast<sockaddr_in*>(&address.address)->sin_port = networkPort;
        if (address.family == AF_INET6)
            reinterpret_cast<sockaddr_in6*>(&address.address)->sin6_port = networkPort;
    }
}

[[noreturn]] void Unanswered(const std::string& host, int timeoutMs) {
    throw NetError("Cannot resolve host " + host + ": the name server did not answer within " +
                   std::to_string(timeoutMs) + " ms");
}

}  // namespace

std::vector<HostAddress> LookUpHost(const std::string& host, int port, int timeoutMs,
                                    bool ipv4Only) {
    if (host.empty()) throw NetError("Cannot resolve host: no host name");
    std::vector<HostAddress> found;
    if (SystemLookup(host, ipv4Only, true, found) == 0) {
        SetPort(found, port);
        return found;
    }
    if (timeoutMs < 1) timeoutMs = 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The family is part of the key: "4 localhost" and "* localhost" are separate lookups, because
    // their answers may hold different addresses.
    const std::string key = (ipv4Only ? "4 " : "* ") + host;
    Registry& registry = Lookups();
    // Held from the search until the wait below releases it, so two callers cannot both start a
    // lookup for one key, and a quick worker cannot publish before this caller waits.
    std::unique_lock lock(registry.mutex);
    std::shared_ptr<Lookup> lookup;
    if (const auto running = registry.running.find(key); running != registry.running.end()) {
        lookup = running->second;
        // The mark lasts as long as the entry. Once the worker ends and erases it, the next call
        // starts a fresh lookup.
        if (lookup->givenUp)
            throw NetError("Cannot resolve host " + host + ": the name server has not answered");
    } else {
        lookup = std::make_shared<Lookup>();
        registry.running.emplace(key, lookup);
        std::thread worker;
        try {
            // Everything is captured by value, because the caller may have returned before the
            // thread is done.
            worker = std::thread([lookup, key, host, ipv4Only] {
                std::vector<HostAddress> addresses;
                // Runs without the mutex, so a slow name server does not hold up lookups of other
                // hosts.
                const int error = SystemLookup(host, ipv4Only, false, addresses);
                Registry& shared = Lookups();
                std::lock_guard ended(shared.mutex);
                lookup->error = error;
                lookup->found = std::move(addresses);
                lookup->done = true;
                // Answers are not cached: waiters still reach the record through their own
                // pointers, and a later call asks the system again.
                shared.running.erase(key);
                // One condition variable serves all hosts, so everyone is woken and each waiter
                // checks its own record.
                shared.ended.notify_all();
            });
        } catch (const std::system_error& e) {
            // No thread will answer this entry; left in place, it would make later callers wait
            // for nothing.
            registry.running.erase(key);
            throw NetError("Cannot resolve host " + host + ": " + e.what());
        }
        worker.detach();
    }
    if (!registry.ended.wait_until(lock, deadline, [&] { return lookup->done; })) {
        // Callers already waiting on this record keep waiting until their own deadlines; new ones
        // are turned away above.
        lookup->givenUp = true;
        Unanswered(host, timeoutMs);
    }
    if (lookup->error != 0)
        throw NetError("Cannot resolve host " + host + ": " + gai_strerror(lookup->error));
    if (lookup->found.empty()) throw NetError("Cannot resolve host " + host + ": no address");
    // Copied, not moved: other waiters may still read the record, and each sets its own port on
    // its own copy.
    found = lookup->found;
    SetPort(found, port);
    return found;
}

}  // namespace platform::net
