#pragma once
#include <wx/object.h>
#include <wx/string.h>

// A stored change: which add-on replays it and, in subclasses, with which parameters.
class tmCommandBase : public wxObject {
public:
    enum Type { kNew = 0, kPlain = 2, kExtended = 3 };

    void Set(wxString name, int addOnIndex, int type);
    void CopyFrom(const tmCommandBase& other);

    // A new record of the same class with equal fields, owned by the caller; null on failure.
    virtual tmCommandBase* Clone() const = 0;

    // Whether the record was labelled for submission; a new one is never replayed.
    bool IsSubmitted() const { return m_Type != kNew; }

    wxString m_Name;
    int m_AddOnIndex = 0;
    int m_Type = kNew;

protected:
    tmCommandBase() = default;
    tmCommandBase(const tmCommandBase&) = default;
    tmCommandBase& operator=(const tmCommandBase&) = default;

private:
    wxDECLARE_ABSTRACT_CLASS(tmCommandBase);
};

// The record of an add-on without parameters.
class tmAddOnCommand : public tmCommandBase {
public:
    tmAddOnCommand() = default;
    tmAddOnCommand* Clone() const override;

protected:
    tmAddOnCommand(const tmAddOnCommand&) = default;
};

// The record of an add-on with parameters; each such add-on derives its own.
class tmAddOnCommandExtend : public tmAddOnCommand {
public:
    ~tmAddOnCommandExtend() override = 0;
    tmAddOnCommandExtend* Clone() const override = 0;

protected:
    tmAddOnCommandExtend() = default;
    tmAddOnCommandExtend(const tmAddOnCommandExtend&) = default;
};

// The base of every record class with parameters: its Clone is a copy by the class's own copy
// constructor, so a new field is cloned as soon as it is declared.
template <class Derived> class tmRecordOf : public tmAddOnCommandExtend {
public:
    tmAddOnCommandExtend* Clone() const override {
        return new Derived(static_cast<const Derived&>(*this));
    }
};
