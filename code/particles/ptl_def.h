// The particle definitions: one object per [particledef], [effectdef] and
// [tabledef] read, owned by the manager, referring to each other by id until
// they are resolved. Ids are compared ignoring case.
//
// Resolving binds a particle definition's child and curves and an effect's
// members. A curve with modifier bits is a variant of the plain table of its
// name, made once per (id, modifier) and shared. A child chain that comes
// back on itself (a self-child too) never resolves: a system of it would make
// children without end.
#pragma once

#include <cstdint>
#include <cstdio>

#include "particles/ptl_data.h"
#include "particles/ptl_list.h"

struct ParticleManager;
struct ParticleEffect;
struct SystemFactory;

constexpr int32_t kPtlSourceNameSize = 260;

// What the three kinds share, in the order of their operations. Each kind
// is deleted as itself.
class PtlDef {
public:
    virtual const char* GetId() const = 0;
    virtual void SetId(const char* id) = 0;
    // True when every name it refers to was bound.
    virtual bool Resolve() = 0;
    virtual bool IsReady() const = 0;
    // The file or pack entry it came from.
    virtual void SetName(const char* name) = 0;
    virtual const char* GetName() const = 0;
    // The canonical text; true.
    virtual bool Write(std::FILE* file) const = 0;
    // A copy under the new id and this one's source name, appended to the
    // manager's list of its kind (no duplicate test); none when the list
    // cannot take it.
    virtual PtlDef* Clone(const char* newId) const = 0;
    virtual const char* TypeName() const = 0;

protected:
    ~PtlDef() = default;
};

class ParticleDef final : public PtlDef {
public:
    ParticleDef(ParticleManager* manager, const ParticleDefData& data);
    // Its data as SetDefaults leaves it, for a reader to fill.
    explicit ParticleDef(ParticleManager* manager);
    // The frame textures' references dropped.
    ~ParticleDef();
    ParticleDef(const ParticleDef&) = delete;
    ParticleDef& operator=(const ParticleDef&) = delete;

    const char* GetId() const override { return data.id; }
    void SetId(const char* id) override;
    // The child (once found it stays), then the definition's curves, then
    // each graphic's; the first missing curve stops the rest.
    bool Resolve() override;
    // Child resolved (when there is one), curves resolved and a factory.
    bool IsReady() const override;
    void SetName(const char* name) override;
    const char* GetName() const override { return name; }
    bool Write(std::FILE* file) const override;
    PtlDef* Clone(const char* newId) const override;
    const char* TypeName() const override { return "ParticleDef"; }

    // Each graphic's frame textures from the manager's records: the texture
    // name itself for one frame, else the name lower-cased, cut at ".tga",
    // with "_01.tga" ... "_16.tga". A frame name past 259 characters gets no
    // texture.
    void LoadFrames();

    const SystemFactory* factory = nullptr;  // none: it yields no system
    ParticleDefData data;
    ParticleManager* manager;
    char name[kPtlSourceNameSize] = "";
    ParticleDef* child = nullptr;
    bool childResolved = false;
    bool graphicsResolved = false;

private:
    void TakeFrames();
};

class EffectDef final : public PtlDef {
public:
    EffectDef(ParticleManager* manager, const EffectDefData& data);

    const char* GetId() const override { return id; }
    void SetId(const char* newId) override;
    // Every member found and resolved, else an empty member list.
    bool Resolve() override;
    bool IsReady() const override { return resolved; }
    void SetName(const char* newName) override;
    const char* GetName() const override { return name; }
    bool Write(std::FILE* file) const override;
    // A resolved effect's copy is resolved, with the same members.
    PtlDef* Clone(const char* newId) const override;
    const char* TypeName() const override { return "EffectDef"; }

    // A live effect with one system per member that has a factory (and
    // makes one); none while not resolved.
    ParticleEffect* CreateEffect() const;

    ParticleManager* manager;
    char id[kPtlIdSize] = "";
    char name[kPtlSourceNameSize] = "";
    bool resolved = false;
    int32_t memberCount = 0;
    char memberIds[kPtlMaxMembers][kPtlIdSize] = {};
    PtlList members;  // ParticleDef, not owned
};

class TableDef final : public PtlDef {
public:
    TableDef(ParticleManager* manager, const TableData& data);

    const char* GetId() const override { return data.id; }
    void SetId(const char* id) override;
    bool Resolve() override { return true; }
    bool IsReady() const override { return true; }
    void SetName(const char* newName) override;
    const char* GetName() const override { return name; }
    // A variant writes nothing.
    bool Write(std::FILE* file) const override;
    // The entries as they are, as a plain table.
    PtlDef* Clone(const char* newId) const override;
    const char* TypeName() const override { return "TableDef"; }

    char name[kPtlSourceNameSize] = "";
    TableData data;  // the id, the 256 entries and the modifier
    ParticleManager* manager;
};

// The entries of a variant from its plain table: inverted (255 - v) with
// bit 1, in reverse order with bit 2.
void ptl_MakeCurveVariant(const uint8_t plain[kPtlCurveSize], uint32_t modifier, uint8_t out[kPtlCurveSize]);
