// An address book in memory for the tests of the sync: cards by address
// with ETags, a change log behind its sync tokens, conditional writes as a
// CardDAV server answers them, and hooks that change a card just before a
// write (another device at work) or fail a call (the network gone).
#pragma once

#include "sync/addressbook.h"

#include "shared/error.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

class MemoryBook : public listsync::AddressBook {
public:
    struct Card {
        std::string etag;
        std::string text;
    };
    std::map<std::string, Card> cards;
    listsync::CardVersion version = listsync::CardVersion::V4;
    bool tokens = true; // offers sync tokens
    // Run before each write with its address.
    std::function<void(const std::string& href)> beforeWrite;
    // Calls (ChangesSince, Fetch, Create, Replace, Remove) counted; the call
    // numbered failAt fails as a lost connection does.
    int calls = 0;
    int failAt = -1;
    int writes = 0;
    int fetched = 0;

    std::string Collection() const override { return "http://127.0.0.1/book/"; }
    listsync::CardVersion Version() const override { return version; }

    // Another device's change: a card put or removed without conditions.
    void Put(const std::string& href, const std::string& text) {
        cards[href] = {"\"e" + std::to_string(++serial_) + "\"", text};
        log_.push_back(href);
    }
    void Drop(const std::string& href) {
        cards.erase(href);
        log_.push_back(href);
    }

    listsync::Changes ChangesSince(const std::string& token) override {
        Call();
        listsync::Changes c;
        std::size_t from = 0;
        if (!tokens || token.empty() || token.rfind("t", 0) != 0) {
            c.complete = true;
            for (const auto& [href, card] : cards)
                c.items.push_back({href, card.etag, false});
        } else {
            from = std::stoul(token.substr(1));
            std::map<std::string, bool> seen;
            for (std::size_t i = from; i < log_.size(); ++i)
                seen[log_[i]] = true;
            for (const auto& [href, ignored] : seen) {
                auto it = cards.find(href);
                c.items.push_back(
                    {href, it == cards.end() ? "" : it->second.etag, it == cards.end()});
            }
        }
        c.token = tokens ? "t" + std::to_string(log_.size()) : "";
        return c;
    }

    std::vector<listsync::ServerCard> Fetch(const std::vector<std::string>& hrefs) override {
        Call();
        std::vector<listsync::ServerCard> out;
        for (const std::string& h : hrefs) {
            auto it = cards.find(h);
            if (it != cards.end()) {
                out.push_back({h, it->second.etag, it->second.text});
                ++fetched;
            }
        }
        return out;
    }

    listsync::WriteResult Create(const std::string& href, const std::string& text) override {
        Write(href);
        if (cards.count(href))
            return {listsync::WriteStatus::Changed, ""};
        Put(href, text);
        return {listsync::WriteStatus::Done, cards[href].etag};
    }
    listsync::WriteResult Replace(const std::string& href, const std::string& etag,
                                  const std::string& text) override {
        Write(href);
        auto it = cards.find(href);
        if (it == cards.end())
            return {listsync::WriteStatus::Missing, ""};
        if (it->second.etag != etag)
            return {listsync::WriteStatus::Changed, ""};
        Put(href, text);
        return {listsync::WriteStatus::Done, cards[href].etag};
    }
    listsync::WriteResult Remove(const std::string& href, const std::string& etag) override {
        Write(href);
        auto it = cards.find(href);
        if (it == cards.end())
            return {listsync::WriteStatus::Missing, ""};
        if (it->second.etag != etag)
            return {listsync::WriteStatus::Changed, ""};
        Drop(href);
        return {listsync::WriteStatus::Done, ""};
    }
    std::string NewHref(const std::string& uid) const override {
        return "/book/" + uid.substr(uid.rfind(':') + 1) + ".vcf";
    }

private:
    void Call() {
        if (++calls == failAt)
            throw shared::Error(shared::ErrorKind::Io, "the connection was lost");
    }
    void Write(const std::string& href) {
        Call();
        ++writes;
        if (beforeWrite)
            beforeWrite(href);
    }
    int serial_ = 0;
    std::vector<std::string> log_;
};

} // namespace testsupport
