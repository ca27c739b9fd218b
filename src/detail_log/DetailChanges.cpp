/*
 * Folds a batch of changes to a day's file into one edit, purely in memory. Each change is judged
 * against the result of those before it, not against the file on disk, so their order matters. The
 * caller gets the new start of the file and whether the old body still follows it.
 */
#include "detail_log/DetailChanges.h"

#include "platform/Text.h"

namespace zeadc {

DetailHeaderLines detailHeaderOnDisk(const DateTime& day) {
    const auto text = detailHeader(day);
    DetailHeaderLines lines;
    for (std::size_t i = 0; i < kDetailHeaderLines; ++i) lines[i] = utf8ToCp1251(text[i]);
    return lines;
}

const std::string* DetailEdit::line6(const DetailHead& base) const {
    if (!top.empty()) return &top.front();
    return keepBody && base.line6 ? &*base.line6 : nullptr;
}

DetailEdit applyDetailChanges(const DetailHead& base,
                              std::span<const DetailChange* const> changes) {
    DetailEdit e;
    e.exists = base.exists;
    e.head = base.head;
    e.keepBody = base.line6.has_value();
    auto make = [&e] {
        if (e.exists) return;
        e.exists = e.changed = true;
        e.head.clear();
        e.keepBody = false;
    };
    for (const DetailChange* c : changes) {
        switch (c->kind) {
            case DetailChange::Kind::Create:
                make();
                break;
            case DetailChange::Kind::Row:
                make();
                // Also true right after make(), whose head is empty, so a new file gets its header
                // here. A three-line file loses its old lines: the result is header, row,
                // separator.
                if (e.head.size() < kDetailHeaderLines) {
                    e.head.assign(c->header->begin(), c->header->end());
                    e.top = {separatorLine()};
                    e.keepBody = false;
                    e.changed = true;
                }
                // Only differing lines are replaced.
                for (std::size_t i = 0; i < kDetailHeaderLines; ++i)
                    if (e.head[i] != (*c->header)[i]) e.head[i] = (*c->header)[i], e.changed = true;
                e.top.push_front(c->line);
                e.changed = true;
                break;
            case DetailChange::Kind::CloseBlock:
            case DetailChange::Kind::CloseBlockUnchecked: {
                const std::string* sixth =
                    e.exists && e.head.size() == kDetailHeaderLines ? e.line6(base) : nullptr;
                if (!sixth) break;
                if (c->kind == DetailChange::Kind::CloseBlock && *sixth == separatorLine()) break;
                e.top.push_front(separatorLine());
                e.changed = true;
                break;
            }
        }
    }
    return e;
}

}  // namespace zeadc
