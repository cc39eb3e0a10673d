#include "kernel/kerndata/savres/history_section.h"

#include <algorithm>
#include <locale.h>
#include <stdint.h>
#include <string.h>

#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/data/pointer_io.h"
#include "kernel/kerndata/savres/entity_array.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kerndata/savres/savres_options.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/old_qbx_file.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/fileio/text_rules.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/list/list_header.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"
#include "kernel/zk_husk/history/attrib_history.h"
#include "kernel/zk_husk/history/history_errmod.h"

module_debug hm_savres_module_header("hm_savres");

namespace {

constexpr char history_start[] = "Begin-of-OBRI-History-Data";
constexpr char history_end[] = "End-of-OBRI-History-Section";
constexpr char end_marker[] = "End-of-OBRI-data";
// More merged states than this in one record is a damaged file.
constexpr int max_merged_states = 1 << 20;

bool tracing(unsigned level) { return hm_savres_module_header.level >= level && debug_file_ptr; }

bool live(void const *p) { return p != nullptr && p != LIST_ENTRY_DELETED; }

// The delta states a save leaves out: a stream's current delta state that holds nothing yet
// (the board of the operation that saves), which a restored stream could never note.
constinit std::vector<DELTA_STATE *> *left_out = nullptr;

bool is_left_out(DELTA_STATE const *ds) {
    if (left_out == nullptr || ds == nullptr)
        return false;
    for (DELTA_STATE *d : *left_out)
        if (d == ds)
            return true;
    return false;
}

bool holds_nothing(DELTA_STATE const *ds) {
    for (BULLETIN_BOARD *bb = ds->bb(); bb; bb = bb->next())
        if (bb->start_bulletin())
            return false;
    return true;
}

// Indices in place of pointers: -1 for null (and for a state left out).
void *index_of(DELTA_STATE *ds, DELTA_STATE_LIST &states) {
    return (void *)(intptr_t)(ds && !is_left_out(ds) ? states.add(ds) : -1);
}
void *index_of(HISTORY_STREAM *s, HISTORY_STREAM_LIST &streams) {
    return (void *)(intptr_t)(s ? streams.add(s) : -1);
}
int held_index(void const *p) { return (int)(intptr_t)p; }

struct stream_links {
    int current = -1, active = -1, root = -1, attribute = -1;
};
struct state_links {
    int prev = -1, next = -1, partner = -1, dependent = -1, owner = -1;
    std::vector<int> merged;
};
struct bulletin_links {
    int old_entity = -1, new_entity = -1;
};

// What a section read holds until its indices are fixed: the objects by record index, and the
// indices of each object's references (the objects' own fields stay null until then, so that a
// damaged section is freed without following anything).
struct section {
    std::vector<HISTORY_STREAM *> streams;
    std::vector<DELTA_STATE *> states;
    std::unordered_map<HISTORY_STREAM const *, stream_links> stream_refs;
    std::unordered_map<DELTA_STATE const *, state_links> state_refs;
    std::unordered_map<BULLETIN const *, bulletin_links> bulletin_refs;
};
constinit section *reading = nullptr;

section &current_section() {
    if (reading == nullptr)
        sys_error(HM_RESTORE_ERROR);
    return *reading;
}

DELTA_STATE *state_at(int i) {
    if (i < 0)
        return nullptr;
    section &r = current_section();
    if ((size_t)i >= r.states.size()) {
        sys_error(HM_RESTORE_ERROR);
        return nullptr;
    }
    return r.states[(size_t)i];
}

HISTORY_STREAM *stream_at(int i) {
    if (i < 0)
        return nullptr;
    section &r = current_section();
    if ((size_t)i >= r.streams.size()) {
        sys_error(HM_RESTORE_ERROR);
        return nullptr;
    }
    return r.streams[(size_t)i];
}

ENTITY *entity_at(ENTITY_ARRAY const &array, int i) {
    if (i < 0)
        return nullptr;
    if (i >= array.num_ents()) {
        sys_error(HM_RESTORE_ERROR);
        return nullptr;
    }
    return array.ents()[i];
}

bool state_ok(section const &r, int i) { return i >= -1 && (i < 0 || (size_t)i < r.states.size()); }
bool stream_ok(section const &r, int i) { return i >= -1 && (i < 0 || (size_t)i < r.streams.size()); }
bool entity_ok(ENTITY_ARRAY const &array, int i) { return i >= -1 && i < array.num_ents(); }

// What every state a stream can be rolled to does to the model, worked out on the record
// indices before anything is rolled: at each state, every record in the model names only
// records in the model (a roll that took out a plane a live face uses, or brought back a face
// whose plane is gone, would leave the face naming a record its history frees). A stream's
// states are visited as its rolls reach them, one state at a time from the restored one,
// following the links as a roll moves them; each roll back must bring the links back as they
// were, and the walk is bounded by the number of states. At each state every attribute in the
// model is in its owner's list too (a roll that gave an owner a backup without it would leave
// the attribute behind when the owner goes).
class roll_walk {
    section const &r_;
    size_t n_;
    // The records' references by index, the record whose contents each record holds now, which
    // records are in the model, how many references of the model name each record, and how many
    // of those name a record not in the model.
    std::vector<std::vector<int>> refs_;
    std::vector<int> content_;
    std::vector<char> live_;
    std::vector<int> holders_;
    long long bad_ = 0;
    bool failed_ = false;
    // The records that no bulletin names and the list does not hold: they stay in the model at
    // every state, and something in the model must name them there, or nothing would ever
    // lose them. How many of them nothing names now.
    std::vector<char> standing_;
    long long unheld_ = 0;
    // By record: its first attribute, and for an attribute its next, previous and owner; a
    // stamp of the owner's list walk that reached it.
    struct attribute_links {
        int first = -1, next = -1, previous = -1, owner = -1;
        bool attribute = false;
    };
    std::vector<attribute_links> attribs_;
    std::vector<unsigned> reached_;
    unsigned stamp_ = 0;
    // The bulletins of each state in the order a roll takes them, as (old, new) indices that
    // roll as the bulletins do.
    struct bulletin_pair {
        int old_entity, new_entity;
    };
    std::vector<std::vector<bulletin_pair>> bulletins_;
    // The links a roll moves: prev, next and partner of each state, then the stream's active.
    std::vector<int> links_;
    std::vector<std::pair<int, int>> *log_ = nullptr;

    int &prev(int i) { return links_[(size_t)i]; }
    int &next(int i) { return links_[n_ + (size_t)i]; }
    int &partner(int i) { return links_[2 * n_ + (size_t)i]; }
    int &active() { return links_[3 * n_]; }
    void set(int &field, int value) {
        if (log_)
            log_->emplace_back((int)(&field - links_.data()), field);
        field = value;
    }

    void add_refs(int a, int sign) {
        for (int t : refs_[(size_t)content_[(size_t)a]]) {
            int &h = holders_[(size_t)t];
            if (standing_[(size_t)t] && (h == 0 || h + sign == 0))
                unheld_ -= sign;
            h += sign;
            if (!live_[(size_t)t])
                bad_ += sign;
        }
    }
    void set_live(int a, bool in) {
        if ((live_[(size_t)a] != 0) == in) {
            failed_ = true;
            return;
        }
        if (in) {
            live_[(size_t)a] = 1;
            bad_ -= holders_[(size_t)a];
            add_refs(a, 1);
        } else {
            add_refs(a, -1);
            live_[(size_t)a] = 0;
            bad_ += holders_[(size_t)a];
        }
    }
    void flip(bulletin_pair &b) {
        if (b.old_entity < 0 && b.new_entity >= 0) {
            set_live(b.new_entity, false);
            b = {b.new_entity, -1};
        } else if (b.old_entity >= 0 && b.new_entity < 0) {
            set_live(b.old_entity, true);
            b = {-1, b.old_entity};
        } else if (b.old_entity >= 0) {
            // A change: the entity in the model takes its backup's contents.
            if (live_[(size_t)b.old_entity] || !live_[(size_t)b.new_entity]) {
                failed_ = true;
                return;
            }
            add_refs(b.new_entity, -1);
            std::swap(content_[(size_t)b.old_entity], content_[(size_t)b.new_entity]);
            add_refs(b.new_entity, 1);
        }
    }
    void roll_bulletins(int ds) {
        std::vector<bulletin_pair> &list = bulletins_[(size_t)ds];
        for (bulletin_pair &b : list)
            flip(b);
        std::reverse(list.begin(), list.end());
    }
    // The links as the stream's roll moves them.
    bool roll_links(int ds) {
        size_t const bound = n_ + 1;
        int const a = active();
        set(active(), ds == a ? next(ds) : ds);
        int const successor = partner(ds);
        bool const alone = successor == ds;
        size_t steps = 0;
        for (int m = partner(ds); m != ds; m = partner(m)) {
            if (m < 0 || ++steps > bound)
                return false;
            set(prev(m), ds);
        }
        int p = ds;
        for (steps = 0; partner(p) != ds; p = partner(p))
            if (partner(p) < 0 || ++steps > bound)
                return false;
        set(partner(p), partner(ds));
        set(partner(ds), ds);
        int const n = next(ds);
        set(next(ds), alone ? -1 : (ds == a ? successor : a));
        if (n >= 0) {
            int m = n;
            steps = 0;
            do {
                if (m < 0 || ++steps > bound)
                    return false;
                set(prev(m), -1);
                m = partner(m);
            } while (m != n);
            set(partner(ds), partner(n));
            set(partner(n), ds);
        }
        return true;
    }
    // Every owner's list in the model runs over attributes that name it, each naming the one
    // before it, within the number of records; and every attribute of the model with an owner is
    // in that owner's list.
    bool attributes_listed() {
        size_t const records = content_.size();
        ++stamp_;
        for (size_t e = 0; e < records; ++e) {
            if (!live_[e])
                continue;
            int before = -1;
            size_t steps = 0;
            for (int a = attribs_[(size_t)content_[e]].first; a >= 0; ++steps) {
                if (steps >= records || !live_[(size_t)a])
                    return false;
                attribute_links const &l = attribs_[(size_t)content_[(size_t)a]];
                if (!l.attribute || l.owner != (int)e || l.previous != before)
                    return false;
                reached_[(size_t)a] = stamp_;
                before = a;
                a = l.next;
            }
        }
        for (size_t a = 0; a < records; ++a) {
            attribute_links const &l = attribs_[(size_t)content_[a]];
            if (live_[a] && l.attribute && l.owner >= 0 && reached_[a] != stamp_)
                return false;
        }
        return true;
    }
    // One roll of a state: false when the model it leaves names a record outside it.
    bool roll(int ds, std::vector<std::pair<int, int>> &log) {
        log_ = &log;
        bool const moved = roll_links(ds);
        log_ = nullptr;
        if (!moved)
            return false;
        roll_bulletins(ds);
        return !failed_ && bad_ == 0 && unheld_ == 0 && attributes_listed();
    }

public:
    roll_walk(section const &r, ENTITY_ARRAY const &array, ENTITY_LIST const &list) : r_(r), n_(r.states.size()) {
        size_t const records = (size_t)array.num_ents();
        std::unordered_map<ENTITY const *, int> index;
        for (size_t i = 0; i < records; ++i)
            if (ENTITY *e = array.ents()[i])
                index.emplace(e, (int)i);
        auto index_of_entity = [&](int i) { return i >= 0 && array.ents()[i] != nullptr ? i : -1; };
        refs_.resize(records);
        content_.resize(records);
        live_.assign(records, 1);
        holders_.assign(records, 0);
        attribs_.resize(records);
        reached_.assign(records, 0);
        auto index_of_pointer = [&](ENTITY const *e) {
            auto found = e != nullptr ? index.find(e) : index.end();
            return found != index.end() ? found->second : -1;
        };
        for (size_t i = 0; i < records; ++i) {
            content_[i] = (int)i;
            if (ENTITY *e = array.ents()[i]) {
                ENTITY_LIST named;
                e->restore_scan(named);
                for (int k = 0; k < named.count(); ++k)
                    if (auto found = index.find(named[k]); found != index.end())
                        refs_[i].push_back(found->second);
                attribute_links &l = attribs_[i];
                l.first = index_of_pointer(e->attrib());
                if (is_ATTRIB(e)) {
                    auto const *a = static_cast<ATTRIB const *>(e);
                    l.attribute = true;
                    l.next = index_of_pointer(a->next());
                    l.previous = index_of_pointer(a->previous());
                    l.owner = index_of_pointer(a->entity());
                }
            } else {
                live_[i] = 0;
            }
        }
        bulletins_.resize(n_);
        for (size_t i = 0; i < n_; ++i) {
            for (BULLETIN_BOARD *bb = r.states[i]->bb(); bb; bb = bb->next()) {
                std::vector<bulletin_pair> board;
                for (BULLETIN *b = bb->start_bulletin(); b; b = b->next()) {
                    bulletin_links const &l = r.bulletin_refs.find(b)->second;
                    board.push_back({index_of_entity(l.old_entity), index_of_entity(l.new_entity)});
                }
                // A roll takes a board's bulletins from its last.
                bulletins_[i].insert(bulletins_[i].end(), board.rbegin(), board.rend());
            }
            for (bulletin_pair const &b : bulletins_[i])
                if (b.old_entity >= 0)
                    live_[(size_t)b.old_entity] = 0;
        }
        standing_.assign(records, 0);
        for (size_t i = 0; i < records; ++i)
            standing_[i] = live_[i] && list.lookup(array.ents()[i]) < 0;
        for (auto const &[b, l] : r.bulletin_refs)
            for (int e : {index_of_entity(l.old_entity), index_of_entity(l.new_entity)})
                if (e >= 0)
                    standing_[(size_t)e] = 0;
        // A stream holds its attribute.
        for (auto const &[st, l] : r.stream_refs)
            if (index_of_entity(l.attribute) >= 0)
                standing_[(size_t)l.attribute] = 0;
        for (size_t i = 0; i < records; ++i)
            unheld_ += standing_[i];
        for (size_t i = 0; i < records; ++i)
            if (live_[i])
                add_refs((int)i, 1);
    }

    // The restored model names only itself, and so does every state each stream reaches.
    bool sound() {
        if (bad_ != 0 || unheld_ != 0 || failed_ || !attributes_listed())
            return false;
        for (size_t k = 0; k < r_.streams.size(); ++k)
            if (!walk_stream((int)k))
                return false;
        return true;
    }

private:
    bool walk_stream(int k) {
        auto const found = r_.stream_refs.find(r_.streams[(size_t)k]);
        if (found == r_.stream_refs.end() || found->second.active < 0)
            return true;
        int const root = found->second.root;
        std::vector<int> mine;
        links_.assign(3 * n_ + 1, -1);
        for (size_t i = 0; i < n_; ++i) {
            state_links const &l = r_.state_refs.find(r_.states[i])->second;
            prev((int)i) = l.prev;
            next((int)i) = l.next;
            partner((int)i) = l.partner >= 0 ? l.partner : (int)i;
            if (l.owner == k)
                mine.push_back((int)i);
        }
        active() = found->second.active;
        // A state can be rolled when nothing made after it is in the way and it is not the
        // root: the roll's own test.
        auto rollable = [&](int i) { return prev(i) < 0 && i != root; };
        struct frame {
            int came_by;
            size_t tried;
            std::vector<std::pair<int, int>> log;
        };
        std::vector<frame> path;
        path.push_back({-1, 0, {}});
        size_t rolls = 0;
        while (!path.empty()) {
            frame &here = path.back();
            if (here.tried < mine.size()) {
                int const ds = mine[here.tried++];
                if (ds == here.came_by || !rollable(ds))
                    continue;
                if (++rolls > 2 * mine.size() + 2)
                    return false;
                frame deeper{ds, 0, {}};
                if (!roll(ds, deeper.log))
                    return false;
                path.push_back(std::move(deeper));
                continue;
            }
            // Back the way it came: the roll must bring the links back to what they were.
            if (here.came_by >= 0) {
                int const ds = here.came_by;
                std::vector<std::pair<int, int>> forward = std::move(here.log);
                std::vector<std::pair<int, int>> back;
                if (!rollable(ds) || !roll(ds, back))
                    return false;
                std::unordered_map<int, int> before;
                for (auto const &[field, value] : back)
                    before.emplace(field, value);
                for (auto it = forward.rbegin(); it != forward.rend(); ++it)
                    before[it->first] = it->second;
                for (auto const &[field, value] : before)
                    if (links_[(size_t)field] != value)
                        return false;
            }
            path.pop_back();
        }
        return true;
    }
};

// Every index of the section names a record that was read, and every stream's attribute is a
// history attribute named by no other stream, and every bulletin can be rolled: fixing then
// cannot fail half-way.
void check_section(section const &r, ENTITY_ARRAY const &array, int first_history, ENTITY_LIST const &list) {
    bool ok = true;
    std::vector<ENTITY *> attributes;
    for (auto const &[s, l] : r.stream_refs) {
        ok = ok && state_ok(r, l.current) && state_ok(r, l.active) && state_ok(r, l.root) &&
             entity_ok(array, l.attribute);
        if (ok && l.attribute >= 0) {
            ENTITY *a = array.ents()[l.attribute];
            ok = a == nullptr || is_ATTRIB_HISTORY(a);
            for (ENTITY *seen : attributes)
                ok = ok && (a == nullptr || seen != a);
            attributes.push_back(a);
        }
    }
    for (auto const &[ds, l] : r.state_refs) {
        ok = ok && state_ok(r, l.prev) && state_ok(r, l.next) && state_ok(r, l.partner) &&
             state_ok(r, l.dependent) && stream_ok(r, l.owner);
        for (int m : l.merged)
            ok = ok && state_ok(r, m);
    }
    for (auto const &[b, l] : r.bulletin_refs)
        ok = ok && entity_ok(array, l.old_entity) && entity_ok(array, l.new_entity);
    // Every state belongs to a stream that reaches it from its active state through the links
    // the stream's deletion walks (the older state each was made on, and the ring of states it
    // can be rolled forward to): one reached otherwise, or not at all, would be freed by
    // nothing.
    if (ok) {
        std::vector<int> owner_of(r.states.size(), -2);
        for (size_t k = 0; k < r.streams.size(); ++k) {
            auto const found = r.stream_refs.find(r.streams[k]);
            if (found == r.stream_refs.end() || found->second.active < 0)
                continue;
            std::vector<int> walk{found->second.active};
            while (!walk.empty()) {
                int const i = walk.back();
                walk.pop_back();
                if (i < 0 || owner_of[(size_t)i] != -2)
                    continue;
                owner_of[(size_t)i] = (int)k;
                auto const links = r.state_refs.find(r.states[(size_t)i]);
                if (links == r.state_refs.end())
                    continue;
                walk.push_back(links->second.next);
                walk.push_back(links->second.partner);
            }
        }
        for (size_t i = 0; i < r.states.size() && ok; ++i) {
            auto const links = r.state_refs.find(r.states[i]);
            ok = links != r.state_refs.end() && owner_of[i] >= 0 && links->second.owner == owner_of[i];
        }
        // A stream's own states are its: one naming another's would delete it with itself.
        for (size_t k = 0; k < r.streams.size() && ok; ++k) {
            auto const found = r.stream_refs.find(r.streams[k]);
            if (found == r.stream_refs.end())
                continue;
            for (int i : {found->second.active, found->second.current, found->second.root})
                ok = ok && (i < 0 || owner_of[(size_t)i] == (int)k);
        }
        // A state's partners form a ring, and the state made after it (its prev) was made on
        // a member of that ring (its next): a roll moves states by these links, and links
        // that disagree would leave a state out of its stream.
        auto links_of = [&](int i) -> state_links const & { return r.state_refs.find(r.states[(size_t)i])->second; };
        for (size_t i = 0; i < r.states.size() && ok; ++i) {
            std::vector<int> ring{(int)i};
            // The ring is checked before each step: a broken ring ends in -1, never indexed.
            for (int m = links_of((int)i).partner; m != (int)i;) {
                ok = m >= 0 && ring.size() <= r.states.size();
                if (!ok)
                    break;
                ring.push_back(m);
                m = links_of(m).partner;
            }
            int const prev = links_of((int)i).prev;
            if (ok && prev >= 0)
                ok = std::find(ring.begin(), ring.end(), links_of(prev).next) != ring.end();
        }
        // The next, prev and dependent chains end: rolls and moves between streams follow
        // them (recursively), and a chain that comes back on itself would never end.
        auto chains_end = [&](int state_links::*link) {
            std::vector<char> seen(r.states.size(), 0);  // 1 on the walk now, 2 known to end
            for (size_t start = 0; start < r.states.size(); ++start) {
                std::vector<int> walk;
                int i = (int)start;
                while (i >= 0 && seen[(size_t)i] == 0) {
                    seen[(size_t)i] = 1;
                    walk.push_back(i);
                    i = links_of(i).*link;
                }
                if (i >= 0 && seen[(size_t)i] == 1)
                    return false;
                for (int w : walk)
                    seen[(size_t)w] = 2;
            }
            return true;
        };
        ok = ok && chains_end(&state_links::next) && chains_end(&state_links::prev) &&
             chains_end(&state_links::dependent);
        // A state's dependent lists it among its merged states, and a merged state names the
        // state as its dependent: the first of the two to go clears the other's link, which a
        // one-sided link would leave naming a freed state.
        for (size_t i = 0; i < r.states.size() && ok; ++i) {
            state_links const &l = links_of((int)i);
            if (l.dependent >= 0) {
                std::vector<int> const &merged = links_of(l.dependent).merged;
                ok = std::find(merged.begin(), merged.end(), (int)i) != merged.end();
            }
            for (size_t k = 0; k < l.merged.size() && ok; ++k)
                ok = l.merged[k] < 0 || links_of(l.merged[k]).dependent == (int)i;
        }
    }
    // A roll swaps a change bulletin's two objects byte for byte: they must be of one class
    // and size. An old entity is a backup or a lost entity of the section, held by one
    // bulletin only; a record of the live model cannot be one.
    // An entity is made once: one creation bulletin (a new entity without an old) names it.
    // The old entity of a change is its backup copy, which no other bulletin names (made or
    // changed elsewhere, it would be freed with the change and live on there).
    std::vector<ENTITY *> olds, created, news, backups;
    for (auto const &[b, l] : r.bulletin_refs) {
        if (!ok)
            break;
        ENTITY *old_entity = l.old_entity >= 0 ? array.ents()[l.old_entity] : nullptr;
        ENTITY *new_entity = l.new_entity >= 0 ? array.ents()[l.new_entity] : nullptr;
        if (old_entity && new_entity) {
            ok = typeid(*old_entity) == typeid(*new_entity) && old_entity->size() == new_entity->size();
            backups.push_back(old_entity);
        }
        if (new_entity)
            news.push_back(new_entity);
        if (old_entity) {
            ok = ok && l.old_entity >= first_history;
            olds.push_back(old_entity);
        } else if (new_entity) {
            created.push_back(new_entity);
        }
    }
    std::sort(olds.begin(), olds.end());
    std::sort(created.begin(), created.end());
    std::sort(news.begin(), news.end());
    ok = ok && std::adjacent_find(olds.begin(), olds.end()) == olds.end() &&
         std::adjacent_find(created.begin(), created.end()) == created.end();
    for (ENTITY *backup : backups)
        ok = ok && !std::binary_search(news.begin(), news.end(), backup);
    if (!ok)
        sys_error(HM_RESTORE_ERROR);
    // Every record is reached from the list or from a bulletin's entities: one that nothing
    // holds would outlive the model and its history.
    ENTITY_LIST reached;
    int index = -1;
    void *entry = nullptr;
    while (ENTITY *e = list.next_from(index, entry))
        reached.add(e);
    for (auto const &[s, l] : r.stream_refs)
        if (l.attribute >= 0)
            reached.add(array.ents()[l.attribute]);
    for (auto const &[b, l] : r.bulletin_refs) {
        if (l.old_entity >= 0)
            reached.add(array.ents()[l.old_entity]);
        if (l.new_entity >= 0)
            reached.add(array.ents()[l.new_entity]);
    }
    for (int i = 0; i < reached.count(); ++i)
        if (ENTITY *e = reached[i])
            e->restore_scan(reached);
    for (int i = 0; i < array.num_ents(); ++i)
        if (ENTITY *e = array.ents()[i]; e != nullptr && reached.lookup(e) < 0)
            sys_error(HM_RESTORE_ERROR);
    if (!roll_walk(r, array, list).sound())
        sys_error(HM_RESTORE_ERROR);
}

// The terminator of a stream or delta state record (the old binary form writes none).
void read_record_end() {
    if (!unknown_types_ok())
        return;
    TaggedData *end = read_data();
    bool const bad = end != nullptr && end->type() != TaggedData::terminator_type;
    delete end;
    if (bad)
        sys_error(HM_RESTORE_ERROR);
}

void expect_name(char const *name) {
    char read[64];
    read_id(read, sizeof read);
    if (strcmp(read, name) != 0)
        sys_error(HM_RESTORE_ERROR);
}

// restoring_history and the default stream's state linking for the span of a section read;
// both come back on every path, so that after a damaged section operations record again.
class bare_records_scope {
    int restoring_;
    int linking_;

public:
    bare_records_scope() : restoring_(restoring_history), linking_(get_default_stream()->state_linking()) {
        get_default_stream()->set_state_linking(0);
        restoring_history = 1;
    }
    ~bare_records_scope() {
        restoring_history = restoring_;
        get_default_stream()->set_state_linking(linking_);
    }
    bare_records_scope(bare_records_scope const &) = delete;
    bare_records_scope &operator=(bare_records_scope const &) = delete;
};

// The section being read, for the readers of the records.
class reading_scope {
    section *previous_;

public:
    explicit reading_scope(section &s) : previous_(reading) { reading = &s; }
    ~reading_scope() { reading = previous_; }
    reading_scope(reading_scope const &) = delete;
    reading_scope &operator=(reading_scope const &) = delete;
};

// The from and to numbers are not saved: an applied state goes from its own number back to
// the one before it, an unapplied one from the state it starts at to its own.
void rebuild_numbers(DELTA_STATE *ds) {
    if (ds->backward()) {
        ds->set_from(ds->id());
        ds->set_to(ds->next() ? ds->next()->id() : ds->id());
        return;
    }
    int start = ds->prev() ? ds->prev()->id() : 0;
    DELTA_STATE *m = ds->partner();
    for (int steps = 0; m && m != ds && steps < 1000000; ++steps, m = m->partner())
        if (m->backward()) {
            start = m->id();
            break;
        }
    ds->set_from(start);
    ds->set_to(ds->id());
}

// Frees what a failed section read, before any of its indices was fixed: the records hold no
// reference yet but their own boards and bulletins.
void discard_section(section &r) {
    for (DELTA_STATE *ds : r.states) {
        if (ds == nullptr)
            continue;
        for (BULLETIN_BOARD *bb = ds->bb(); bb; bb = bb->next())
            for (BULLETIN *b = bb->start_bulletin(); b;) {
                BULLETIN *next = b->next();
                bb->remove(b);
                b->set_new_bulletin(nullptr);
                delete b;
                b = next;
            }
        delete ds;
    }
    r.states.clear();
    for (HISTORY_STREAM *s : r.streams)
        delete s;
    r.streams.clear();
}

void trace_state(char const *what, DELTA_STATE const *ds, char const *index_text, int index) {
    if (!tracing(DEBUG_DETAILS))
        return;
    obri_fprintf(debug_file_ptr, "%s ", what);
    debug_pointer(ds, debug_file_ptr);
    obri_fprintf(debug_file_ptr, index_text, index);
    fflush(debug_file_ptr);
}

}  // namespace

// ---- the records

int HISTORY_STREAM::save(ENTITY_LIST &list, HISTORY_STREAM_LIST &, DELTA_STATE_LIST &states) {
    if (!link_states_) {
        sys_error(HM_SAVE_UNLINKED_STREAM);
        return 0;
    }
    write_id("history_stream");
    write_int(current_state_);
    write_int(next_state_);
    write_int(max_states_);
    DELTA_STATE *active = active_ds_;
    if (is_left_out(active))
        active = active->next();
    write_pointer(index_of(current_ds_, states));
    write_pointer(index_of(active, states));
    write_pointer(index_of(root_ds_, states));
    write_ptr(attribute_, list);
    write_terminator();
    return 1;
}

int HISTORY_STREAM::restore() {
    stream_links &l = current_section().stream_refs[this];
    current_state_ = read_int();
    next_state_ = read_int();
    max_states_ = read_int();
    l.current = held_index(read_pointer());
    l.active = held_index(read_pointer());
    l.root = held_index(read_pointer());
    l.attribute = pointer_index(read_ptr());
    read_record_end();
    return 1;
}

int HISTORY_STREAM::fix_pointers(ENTITY_ARRAY const &array, HISTORY_STREAM_LIST &, DELTA_STATE_LIST &) {
    stream_links const &l = current_section().stream_refs[this];
    current_ds_ = state_at(l.current);
    active_ds_ = state_at(l.active);
    root_ds_ = state_at(l.root);
    attribute_ = entity_at(array, l.attribute);
    if (attribute_ && is_ATTRIB_HISTORY(attribute_))
        static_cast<ATTRIB_HISTORY *>(attribute_)->setStream(this);
    return 1;
}

int DELTA_STATE::save(ENTITY_LIST &list, HISTORY_STREAM_LIST &streams, DELTA_STATE_LIST &states) const {
    write_id("delta_state");
    write_int(id_);
    write_int(backward_);
    write_int(hide_);
    write_pointer(index_of(prev_, states));
    write_pointer(index_of(next_, states));
    write_pointer(index_of(partner_, states));
    write_pointer(index_of(dependent_, states));
    write_pointer(index_of(owner_, streams));
    write_logical(name_ != nullptr, "F", "T");
    if (name_)
        write_string(name_);
    for (BULLETIN_BOARD *bb = bb_; bb; bb = bb->next()) {
        write_int(1);
        write_newline(1);
        bb->save(list, states);
    }
    write_int(0);
    write_newline(1);
    int merged = 0;
    if (merged_states_)
        for (int i = 0; i < merged_states_->count(); ++i)
            if (live((*merged_states_)[i]))
                ++merged;
    write_int(merged);
    if (merged_states_)
        for (int i = 0; i < merged_states_->count(); ++i)
            if (DELTA_STATE *m = (*merged_states_)[i]; live(m))
                write_pointer(index_of(m, states));
    write_terminator();
    return 1;
}

int DELTA_STATE::restore() {
    from_ = to_ = id_ = backward_ = hide_ = 0;
    bb_ = nullptr;
    prev_ = next_ = partner_ = dependent_ = nullptr;
    owner_ = nullptr;
    user_data_ = nullptr;
    merged_states_ = nullptr;
    name_ = nullptr;
    state_links &l = current_section().state_refs[this];
    id_ = read_int();
    backward_ = read_int() ? 1 : 0;
    hide_ = read_int();
    l.prev = held_index(read_pointer());
    l.next = held_index(read_pointer());
    l.partner = held_index(read_pointer());
    l.dependent = held_index(read_pointer());
    l.owner = held_index(read_pointer());
    if (read_logical("F", "T")) {
        int length = 0;
        name_ = read_string(length);
    }
    BULLETIN_BOARD *previous = nullptr;
    for (int more = read_int(); more; more = read_int()) {
        BULLETIN_BOARD *bb = new BULLETIN_BOARD(this);
        // Linked before it is read, so that a failed read frees it with this delta state.
        bb->start_ = bb->end_ = nullptr;
        bb->next_ = nullptr;
        bb->status_ = bb_succeeded;
        bb->delta_state_ = this;
        if (previous)
            previous->next_ = bb;
        else
            bb_ = bb;
        bb->restore(previous);
        previous = bb;
    }
    int const merged = read_int();
    if (merged < 0 || merged > max_merged_states) {
        sys_error(HM_RESTORE_ERROR);
        return 0;
    }
    for (int i = 0; i < merged; ++i)
        l.merged.push_back(held_index(read_pointer()));
    read_record_end();
    return 1;
}

int DELTA_STATE::fix_pointers(ENTITY_ARRAY &array, HISTORY_STREAM_LIST &, DELTA_STATE_LIST &states) {
    state_links const &l = current_section().state_refs[this];
    prev_ = state_at(l.prev);
    next_ = state_at(l.next);
    partner_ = state_at(l.partner);
    if (partner_ == nullptr)
        partner_ = this;
    dependent_ = state_at(l.dependent);
    owner_ = stream_at(l.owner);
    for (BULLETIN_BOARD *bb = bb_; bb; bb = bb->next())
        bb->fix_pointers(array, states);
    if (!l.merged.empty()) {
        merged_states_ = new DELTA_STATE_LIST;
        for (int m : l.merged)
            if (DELTA_STATE *ds = state_at(m))
                merged_states_->add(ds);
    }
    return 1;
}

int BULLETIN_BOARD::save(ENTITY_LIST &list, DELTA_STATE_LIST &states) {
    write_id("bulletin_board");
    write_pointer(index_of(delta_state_, states));
    write_int(status_);
    for (BULLETIN *b = start_; b; b = b->next()) {
        write_int(1);
        write_newline(1);
        b->save(list);
    }
    write_int(0);
    return 1;
}

int BULLETIN_BOARD::restore(BULLETIN_BOARD *previous) {
    if (previous)
        previous->next_ = this;
    expect_name("bulletin_board");
    // The delta state whose record holds the board owns it: the index adds nothing.
    (void)read_pointer();
    int const status = read_int();
    if (status < bb_mainline || status > bb_failed) {
        sys_error(HM_RESTORE_ERROR);
        return 0;
    }
    status_ = status;
    BULLETIN *last = nullptr;
    for (int more = read_int(); more; more = read_int()) {
        BULLETIN *b = new BULLETIN(nullptr, nullptr);
        b->next_ = b->previous_ = nullptr;
        b->old_entity_ = b->new_entity_ = nullptr;
        if (last == nullptr)
            start_ = b;
        end_ = b;
        b->restore(last);
        last = b;
    }
    return 1;
}

int BULLETIN_BOARD::fix_pointers(ENTITY_ARRAY &array, DELTA_STATE_LIST &) {
    for (BULLETIN *b = start_; b; b = b->next())
        b->fix_pointers(array);
    return 1;
}

int BULLETIN::save(ENTITY_LIST &list) {
    write_id("bulletin");
    write_ptr(old_entity_, list);
    write_ptr(new_entity_, list);
    return 1;
}

int BULLETIN::restore(BULLETIN *previous) {
    previous_ = previous;
    next_ = nullptr;
    if (previous)
        previous->next_ = this;
    old_entity_ = new_entity_ = nullptr;
    expect_name("bulletin");
    bulletin_links &l = current_section().bulletin_refs[this];
    l.old_entity = pointer_index(read_ptr());
    l.new_entity = pointer_index(read_ptr());
    return 1;
}

int BULLETIN::fix_pointers(ENTITY_ARRAY &array) {
    bulletin_links const &l = current_section().bulletin_refs[this];
    old_entity_ = entity_at(array, l.old_entity);
    new_entity_ = entity_at(array, l.new_entity);
    return 1;
}

// ---- saving

int save_entity_list_on_file_with_history(FileInterface *file, ENTITY_LIST const &list, HISTORY_STREAM_LIST &streams,
                                          DELTA_STATE_LIST &states, int) {
    if (save_major_version <= 0)
        set_save_file_version(0, -1);
    if (save_version_number < 105) {
        sys_error(HM_SAVE_EARLY_VERSION);
        return 0;
    }
    if (deleting_all_states()) {
        sys_error(HM_SAVE_DURING_DELETE);
        return 0;
    }
    int result = 0;
    EXCEPTION_BEGIN
        locale_scope locale;
    EXCEPTION_TRY
        locale.set("C", BAD_RESTORE_LOCALE);
        empty_subtype_io_table();
        ENTITY_LIST written;
        int count = 0;
        result = save_entity_list_on_file(file, list, 1, written, count);
        active_file_scope active(file);
        std::vector<DELTA_STATE *> empty_current;
        struct left_out_scope {
            std::vector<DELTA_STATE *> *previous = left_out;
            ~left_out_scope() { left_out = previous; }
        } leaving;
        left_out = &empty_current;
        for (int i = 0; i < count; ++i) {
            ENTITY *e = written[i];
            if (is_ATTRIB_HISTORY(e))
                if (HISTORY_STREAM *s = static_cast<ATTRIB_HISTORY *>(e)->stream())
                    streams.add(s);
        }
        for (int i = 0; i < streams.count(); ++i)
            if (HISTORY_STREAM *s = streams[i]; live(s))
                if (DELTA_STATE *c = s->get_current_ds(); c && c == s->get_active_ds() && holds_nothing(c))
                    empty_current.push_back(c);
        write_id(history_start);
        write_newline(1);
        // Streams first, then the delta states they reach; a delta state of a stream met only
        // through the states (a merge) brings its stream's record after them.
        int stream_done = 0, state_done = 0;
        while (result && (stream_done < streams.count() || state_done < states.count())) {
            for (; result && stream_done < streams.count(); ++stream_done)
                if (HISTORY_STREAM *s = streams[stream_done]; live(s))
                    result = s->save(written, streams, states);
            for (; result && state_done < states.count(); ++state_done) {
                DELTA_STATE *ds = states[state_done];
                if (!live(ds))
                    continue;
                ds->save(written, streams, states);
                if (tracing(DEBUG_DETAILS)) {
                    obri_fprintf(debug_file_ptr, "delta_state %d (", state_done);
                    debug_pointer(ds, debug_file_ptr);
                    obri_fprintf(debug_file_ptr, ") written\n");
                }
            }
        }
        write_id(history_end);
        write_newline(1);
        bool const numbered = sequence_save_files_option.on() != 0;
        for (int i = count; i < written.count(); ++i) {
            ENTITY *e = written[i];
            if (numbered)
                write_sequence(i);
            e->save(written);
            if (tracing(DEBUG_DETAILS)) {
                obri_fprintf(debug_file_ptr, "history entity %d (%s ", i, e->type_name());
                debug_pointer(e, debug_file_ptr);
                obri_fprintf(debug_file_ptr, ") written\n");
            }
        }
        write_id(end_marker);
        write_newline(1);
    EXCEPTION_CATCH(true)
        empty_subtype_io_table();
    EXCEPTION_END
    return result;
}

int save_entity_list_on_file_with_history(FILE *fp, int text, ENTITY_LIST const &list, HISTORY_STREAM_LIST &streams,
                                          DELTA_STATE_LIST &states, int unused) {
    if (save_major_version <= 0)
        set_save_file_version(0, -1);
    if (save_version_number < 105) {
        sys_error(HM_SAVE_EARLY_VERSION);
        return 0;
    }
    FileInterface *file = get_savres_file_interface(fp, text);
    int result = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        result = save_entity_list_on_file_with_history(file, list, streams, states, unused);
    EXCEPTION_CATCH(true)
        delete file;
    EXCEPTION_END
    return result;
}

// ---- restoring

int restore_keeps_dropped_records = 0;

namespace {

// A record that a state made and that the stream's active state let go of (a mesh node its
// element dropped, never lost, since other elements may share it) is in the restored model with
// nothing naming it: the list does not hold it, and once the streams were deleted (their
// creations stay in the model) nothing would ever reach it. The active state records its loss,
// as a state that lost it would have: rolling that state back brings it back where its holder
// names it again, and deleting the stream frees it. Only a record that the active state's
// backups alone name, that one creation made and no other bulletin touches, that nothing holds
// and that is no top entity of its own.
void lose_what_the_active_state_dropped(std::vector<HISTORY_STREAM *> const &streams,
                                        std::vector<DELTA_STATE *> const &states, ENTITY_ARRAY const &array,
                                        ENTITY_LIST const &list) {
    size_t const records = (size_t)array.num_ents();
    std::unordered_map<ENTITY const *, size_t> index;
    for (size_t i = 0; i < records; ++i)
        if (ENTITY *e = array.ents()[i])
            index.emplace(e, i);
    // Per record: the bulletins naming it, whether it is some bulletin's old entity (a backup or
    // a lost entity, out of the model) and the state whose creation made it.
    std::vector<int> bulletins(records, 0);
    std::vector<char> old(records, 0);
    std::vector<DELTA_STATE *> made_in(records, nullptr);
    for (DELTA_STATE *ds : states)
        for (BULLETIN_BOARD *bb = ds->bb(); bb; bb = bb->next())
            for (BULLETIN *b = bb->start_bulletin(); b; b = b->next()) {
                for (ENTITY *e : {b->old_entity_ptr(), b->new_entity_ptr()})
                    if (auto found = e ? index.find(e) : index.end(); found != index.end())
                        ++bulletins[found->second];
                if (auto found = index.find(b->old_entity_ptr()); b->old_entity_ptr() && found != index.end())
                    old[found->second] = 1;
                if (b->type() == CREATE_BULLETIN)
                    if (auto found = index.find(b->new_entity_ptr()); found != index.end())
                        made_in[found->second] = ds;
            }
    // Who names each record: the records of the model, and the backups of each active state.
    std::vector<char> named_in_model(records, 0);
    std::vector<DELTA_STATE *> named_by_backup_of(records, nullptr);
    std::vector<char> named_elsewhere(records, 0);
    std::unordered_map<ENTITY const *, DELTA_STATE *> backup_of_active;
    for (HISTORY_STREAM *s : streams)
        if (DELTA_STATE *a = s->get_active_ds())
            for (BULLETIN_BOARD *bb = a->bb(); bb; bb = bb->next())
                for (BULLETIN *b = bb->start_bulletin(); b; b = b->next())
                    if (b->type() == CHANGE_BULLETIN)
                        backup_of_active.emplace(b->old_entity_ptr(), a);
    for (size_t i = 0; i < records; ++i) {
        ENTITY *e = array.ents()[i];
        if (e == nullptr)
            continue;
        ENTITY_LIST named;
        e->restore_scan(named);
        auto const backup = backup_of_active.find(e);
        for (int k = 0; k < named.count(); ++k) {
            auto found = index.find(named[k]);
            if (found == index.end() || found->second == i)
                continue;
            size_t const r = found->second;
            bool const by_this_backup = backup != backup_of_active.end() &&
                                        (named_by_backup_of[r] == nullptr || named_by_backup_of[r] == backup->second);
            if (!old[i])
                named_in_model[r] = 1;
            else if (by_this_backup)
                named_by_backup_of[r] = backup->second;
            else
                named_elsewhere[r] = 1;
        }
    }
    std::vector<ENTITY *> attributes;
    for (HISTORY_STREAM *s : streams)
        attributes.push_back(s->get_attribute());
    std::vector<std::pair<ENTITY *, DELTA_STATE *>> dropped;
    for (size_t i = 0; i < records; ++i) {
        ENTITY *e = array.ents()[i];
        DELTA_STATE *a = named_by_backup_of[i];
        if (e == nullptr || a == nullptr || old[i] || named_in_model[i] || named_elsewhere[i] || bulletins[i] != 1 ||
            made_in[i] == nullptr || made_in[i] == a || made_in[i]->history_stream() != a->history_stream())
            continue;
        HISTORY_STREAM *s = a->history_stream();
        if (s == nullptr || s->get_active_ds() != a || (s->get_current_ds() != nullptr && s->get_current_ds() != a))
            continue;
        if (e->deletable() || e->held_by_others() || is_ATTRIB(e) || list.lookup(e) >= 0 ||
            std::find(attributes.begin(), attributes.end(), e) != attributes.end())
            continue;
        dropped.emplace_back(e, a);
    }
    // Every bulletin made before any is linked: a failure leaves the section as it was read.
    // Made with restoring_history set, a bulletin links nothing by itself.
    std::vector<BULLETIN *> losses;
    try {
        for (auto const &[e, a] : dropped)
            losses.push_back(new BULLETIN(e, nullptr));
    } catch (...) {
        for (BULLETIN *b : losses) {
            b->set_new_bulletin(nullptr);
            delete b;
        }
        throw;
    }
    for (size_t k = 0; k < dropped.size(); ++k) {
        add_bulletin_to_state(losses[k], dropped[k].second);
        // Lost, and marked as any lost entity is.
        dropped[k].first->rollback() = losses[k];
    }
}

}  // namespace

int restore_entity_list_from_file_with_history(FileInterface *file, ENTITY_LIST &list, HISTORY_STREAM_LIST &streams,
                                               DELTA_STATE_LIST &states) {
    restore_data data(list);
    data.history = 1;
    section read;
    int result = 0;
    EXCEPTION_BEGIN
        locale_scope locale;
        logging_off_scope *quiet = nullptr;
    EXCEPTION_TRY
        empty_subtype_io_table();
        // What the file holds belongs to the history it brings: neither the entities nor the
        // section's records are recorded in the default stream, whatever the header says.
        quiet = new logging_off_scope;
        result = restore_entity_list_from_file(file, data);
        // A file below 105 holds no history but may hold several units.
        if (result && !data.history)
            result = restore_later_old_units(file, data);
        if (result && data.history) {
            locale.set(restore_locale_option.string(), BAD_RESTORE_LOCALE);
            active_file_scope active(file);
            bare_records_scope bare;
            reading_scope reader(read);
            // The section's records take the slots after every record of the entity section
            // (numbered records may have left the count behind the last of them): those are
            // fixed already, and fixed once only.
            int first_history = data.array.num_ents();
            while (first_history > data.current && data.array.ents()[first_history - 1] == nullptr)
                --first_history;
            data.fixed = first_history;
            char name[256];
            for (;;) {
                read_id(name, sizeof name);
                if (strcmp(name, history_end) == 0)
                    break;
                if (strcmp(name, "history_stream") == 0) {
                    HISTORY_STREAM *s = new HISTORY_STREAM;
                    read.streams.push_back(s);
                    s->restore();
                } else if (strcmp(name, "delta_state") == 0) {
                    DELTA_STATE *ds = new DELTA_STATE(nullptr);
                    read.states.push_back(ds);
                    ds->restore();
                    trace_state("restored delta state", ds, " at index %d\n", (int)read.states.size() - 1);
                } else {
                    skip_unknown_record(name);
                }
            }
            // The history entities follow the section up to the end marker, whatever the header
            // counted.
            data.records = 0;
            data.owed = 0;
            restore_some_entities(data);
            // A record of the section that is in the model (a creation, the entity a change
            // keeps, what only they name) uses its geometry as the entity section's records do;
            // a backup or a lost entity (a bulletin's old entity) does not.
            std::vector<char> out_of_model((size_t)data.array.num_ents(), 0);
            for (auto const &[b, l] : read.bulletin_refs)
                if (l.old_entity >= 0 && (size_t)l.old_entity < out_of_model.size())
                    out_of_model[(size_t)l.old_entity] = 1;
            fix_entities_in_entity_array(data.array, first_history, &out_of_model);
            check_section(read, data.array, first_history, list);
            HISTORY_STREAM_LIST no_streams;
            DELTA_STATE_LIST no_states;
            for (size_t i = 0; i < read.states.size(); ++i) {
                read.states[i]->fix_pointers(data.array, no_streams, no_states);
                trace_state("fixed delta state", read.states[i], " at index %d \n", (int)i);
            }
            for (DELTA_STATE *ds : read.states)
                rebuild_numbers(ds);
            for (HISTORY_STREAM *s : read.streams)
                s->fix_pointers(data.array, no_streams, no_states);
            if (!restore_keeps_dropped_records)
                lose_what_the_active_state_dropped(read.streams, read.states, data.array, list);
            for (HISTORY_STREAM *s : read.streams)
                streams.add(s);
            for (DELTA_STATE *ds : read.states)
                states.add(ds);
            read.streams.clear();
            read.states.clear();
        }
    EXCEPTION_CATCH(true)
        if (error_no != 0) {
            discard_section(read);
            // The model is left as it was: what the restore made goes.
            ENTITY **ents = data.array.ents();
            for (int i = 0; i < data.array.num_ents(); ++i)
                if (ENTITY *e = ents[i]) {
                    ents[i] = nullptr;
                    list.remove(e);
                    e->lose_restored();
                }
            data.array.lose_made_in_fix_up();
        }
        delete quiet;
        empty_subtype_io_table();
    EXCEPTION_END
    return result;
}

int restore_entity_list_from_file_with_history(FILE *fp, int text, ENTITY_LIST &list, HISTORY_STREAM_LIST &streams,
                                               DELTA_STATE_LIST &states) {
    if (tracing(DEBUG_CALLS))
        obri_fprintf(debug_file_ptr, "Restore_entity_list_from_file_with_history: file mode is %s\n",
                     text ? "text" : "binary");
    if (text) {
        QtxFile file(fp);
        return restore_entity_list_from_file_with_history(&file, list, streams, states);
    }
    int result;
    {
        QbxFile file(fp);
        result = restore_entity_list_from_file_with_history(&file, list, streams, states);
    }
    if (!result) {
        OldQbxFile old(fp);
        result = restore_entity_list_from_file_with_history(&old, list, streams, states);
    }
    return result;
}
