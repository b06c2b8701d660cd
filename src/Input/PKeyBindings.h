// PKeyBindings.h - the key bindings of "Actions.cfg": which key sends which action.
//
// Three tables: the slot table (256 bindings by scan code, text = action name) that the input
// task consults every frame; the action map (action name -> binding with the label as text);
// and the action order (the action names in the order of the file's lines, a repeated name
// once per line). The file has one line per action, "name;label;key name", read with the
// shared line reader and the tokenizer (";", double quotes honoured). Fields are written with
// FormatFields (Input/PFieldQuote.h): those holding ";", a double quote, a comment marker or a
// single blank go in quotes, so every key name (the ";" key included) and every label survives
// a save and a reload, and saving what was loaded gives the same file again.
#pragma once
#include "Input/SPKeyBinding.h"
#include "core/PHashMap.h"
#include "core/PSavedText.h"
#include "base/PWinTypes.h"

#include <array>
#include <string>
#include <vector>

class CPKeyBindings {
public:
    static constexpr int kSlotCount = 256;

    CPKeyBindings();                             // empty tables, every slot unbound

    // Reads the file (loose first, then the game archives) and replaces the tables with it.
    // Without defaults: 0, or the file's failure result (negative; logged) with the tables
    // untouched. With defaults set it always answers 0 and leaves bindings to save: a file found
    // nowhere gives the defaults (logged); a loose file that cannot be read (one that is not
    // text included, core/PTextDecoding.h), or that yields no binding (empty, all inside an
    // unclosed comment, or every line unreadable UTF-16), is renamed aside (logged) to the
    // first of "<name>.bad", "<name>.bad2", "<name>.bad3", ... that no file has, so neither it
    // nor an earlier copy is ever overwritten, and the defaults are used; an action of the
    // defaults that the file lacks is added with its default key (the key name "undefined" when
    // the file gave that key to another action), logged.
    HRESULT Load(const std::string& fileName);
    // The bindings Load falls back on, in the file's text (the input task sets the game's,
    // PDefaultActions.h); none until set.
    void SetDefaults(const std::string& text) { m_defaults = text; }
    // Replaces the tables with the lines of text (length bytes). source names it in log lines.
    // A key given to two actions sends the later line's; that is an error (logged, naming both).
    // An action whose key name is no key's (an empty one included) is an error (logged): with
    // defaults set it takes its default key when no line gave that key to another action, and
    // no key ("undefined") when one did; otherwise, or without a default, no key sends it and
    // the name is kept as written.
    void Parse(const char* text, int length, const std::string& source);

    // Rebinds in the action map only: the action holding keyName (the first in map order)
    // loses it (code 0, "undefined", still bound); then the action labelled label (the first
    // in map order) takes keyName and its code, when keyName is a key of the table. The slot
    // table follows at the next load.
    void SetAction(const std::string& label, const std::string& keyName);

    // The file's text: "name;label;key name\r\n" per entry of the action order.
    std::string Format() const;
    // Writes Format() to the file, plain, keeping the previous file on failure. 0 or E_FAIL.
    HRESULT Save(const std::string& fileName);
    // Save, only when the bindings differ from what the file was last loaded as or saved with (a
    // save that failed counts as saved); S_FALSE when they do not.
    HRESULT SaveChanged(const std::string& fileName);

    // True once a Load or Parse filled the tables (even with no line).
    bool IsLoaded() const { return m_loaded; }

    // The slot of a scan code; an unbound default record for codes outside 0..255.
    const SPKeyBinding& GetSlot(int code) const;
    // The action map's entry of an action; null when there is none.
    const SPKeyBinding* FindAction(const std::string& action) const;
    // The action map's entry of an action, made empty (unbound, no key, no label) when absent.
    SPKeyBinding& GetActionBinding(const std::string& action);
    const std::vector<std::string>& GetActionOrder() const { return m_order; }

private:
    void Clear();
    void AddLine(const std::string& line, int lineNumber, const std::string& source);
    void SettleUnknownKeys(const std::string& source);
    // After a load with defaults set: a file not read (loaded: its failure) or holding no
    // binding gives the defaults; an action of the defaults the file lacks is added.
    void SettleOnDefaults(const std::string& fileName, HRESULT loaded);
    void AddMissingDefaults(const std::string& source);
    void ParseDefaults(CPKeyBindings& into) const;
    // Binds action (labelled label) to the key of byDefault when that key's slot is free (true),
    // otherwise to no key ("undefined", code 0; false).
    bool BindDefaultKey(const std::string& action, const std::string& label, const SPKeyBinding& byDefault);
    SPKeyBinding* FindFirst(bool (*match)(const SPKeyBinding&, const std::string&), const std::string& value);

    std::array<SPKeyBinding, kSlotCount> m_slots;
    CPHashMap<SPKeyBinding>              m_actions;
    std::vector<std::string>             m_order;
    bool                                 m_loaded = false;
    std::string                          m_defaults;   // "Actions.cfg" text; empty: none
    CPSavedText                          m_saved;      // the text of the last Load or Save
};
