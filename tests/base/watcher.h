#ifndef KOVA_TESTS_BASE_WATCHER_H
#define KOVA_TESTS_BASE_WATCHER_H

// Test helpers: a client that counts the change protocol of the objects it watches, and a
// guard that captures the warning and fatal reports while it lives.

#include <string>
#include <vector>

#include "base/binding.h"
#include "base/memory.h"
#include "base/object.h"

namespace kova_test {

class Watcher : public CL_Object {
public:
    int changes = 0;
    int approvals = 0;
    bool answer = true;

    bool Changed() {
        ++changes;
        return true;
    }
    bool Approve() {
        ++approvals;
        return answer;
    }
    // Counts o's notifications.
    void Watch(CL_Object& o) { o.AddClient(CL_Binding0<Watcher>(this, &Watcher::Changed)); }
    // Answers o's approvals with answer (and counts them).
    void Guard(CL_Object& o, bool a) {
        answer = a;
        o.AddPreChangeClient(CL_Binding0<Watcher>(this, &Watcher::Approve));
    }
};

// Every warning and fatal report while it lives; a fatal report is declined, so the program
// continues down the caller's failure path.
class Reports {
public:
    Reports() {
        Messages().clear();
        oldWarning = SetWarningHook(Record);
        oldFatal = SetFatalHook(RecordFatal);
    }
    ~Reports() {
        SetWarningHook(oldWarning);
        SetFatalHook(oldFatal);
    }
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;

    static std::vector<std::string>& Messages() {
        static std::vector<std::string> messages;
        return messages;
    }
    size_t Count() const { return Messages().size(); }
    std::string Last() const { return Messages().empty() ? std::string() : Messages().back(); }

private:
    static bool Record(const char* m) {
        Messages().push_back(m);
        return true;
    }
    static bool RecordFatal(const char* m) {
        Messages().push_back(m);
        return false;
    }
    CL_ReportHook oldWarning;
    CL_ReportHook oldFatal;
};

} // namespace kova_test

#endif
