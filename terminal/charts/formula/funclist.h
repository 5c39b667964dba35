#pragma once

#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class TGS;

// Receives the texts the engine shows to the user (the windows put them in a message box;
// tests collect them).
using MessageSink = std::function<void(const std::string &text)>;

// The argument texts of one call; the slots after the last argument are empty.
using FuncArgs = std::array<std::string, 20>;

// A built-in function: called with the engine, the statement's target, the lower-case
// function name and the arguments; true when the function produced its result.
using TFuncHandler = bool (*)(TGS &gs, const std::string &target, const std::string &funcName, const FuncArgs &args);

// The function table of an engine: lower-case names in registration order, each with an
// info text and a handler slot (empty for the data and setting names).
class TFunclist final
{
public:
    static constexpr int SlotCount = 400;
    // Registrations beyond this many names are ignored; four slots are never filled.
    static constexpr int MaxNames = 396;

    TFunclist();

    // Registers name; a name registered already shows "函数表已存在:" + name and changes
    // nothing.
    void Add(const std::string &name, const std::string &info, TFuncHandler handler);
    // The handler of name (any case); nullptr for an empty, unknown or handler-less name.
    TFuncHandler Find(const std::string &name) const;

    const std::vector<std::string> &Names() const { return m_names; }
    const std::vector<std::string> &Infos() const { return m_infos; }
    TFuncHandler Handler(int slot) const;

    void SetMessageSink(MessageSink sink) { m_sink = std::move(sink); }

private:
    std::vector<std::string> m_names;
    std::vector<std::string> m_infos;
    std::array<TFuncHandler, SlotCount> m_handlers{};
    std::unordered_map<std::string, int> m_index;
    MessageSink m_sink;
};
