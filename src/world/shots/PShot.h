// PShot.h - the base of every shot and effect the weapons system hands out: bullets, tracers,
// rockets, beams, plasma balls, explosions, debris, blood, sparks, mines, bonuses, the super
// weapon.
//
// A shot is a scene node (always named "CPShot" when made) that also knows the name of the
// weapons.dat line it was made from, carries an optional launch sound and keeps its last launch
// (start point, direction, value). The cycle, run by the weapons system (PWeaponsSystem.h):
//   1. one prototype per line is constructed with the line's name and configured once by Init;
//   2. working instances are made from the prototype by Clone and kept for reuse;
//   3. an instance is started by Launch;
//   4. Update runs once a frame until it answers false; the instance then goes back to the pool
//      named by GetPrototypeName and may be launched again later.
//
// Writing a kind: derive, give the constructor (const std::string& prototypeName), implement
// Clone with CloneAs<Kind>() plus the kind's own fields, Update, and Init reading its parameters
// through CPShotParams (PShotParams.h) before calling CPShot::Init; register it in
// PShotKinds.cpp with its full parameter count. The factory refuses a line shorter than that
// count, so Init may read every position it declares.
//
// Ownership: the shot holds its sound and its own drawable; Launch takes the owner by value and
// keeps nothing of it.
#pragma once
#include "Sound/NSound.h"
#include "core/PPtr.h"
#include "platform/d3d/PD3D9.h"
#include "platform/math/PD3DXMath.h"
#include "platform/steer/Vec3.h"
#include "scene/PGameObject.h"

#include <string>
#include <utility>
#include <vector>

class CPRenderObject;

class CPShot : public CPGameObject {
public:
    static constexpr const char* kNodeName = "CPShot";
    static constexpr const char* kNoSound = "none";    // sound parameter of a silent shot
    static constexpr const char* k2DMode = "2d";       // sound mode of a non-positional sound
    static constexpr int kModelLayer = 20;               // render layer of the kinds' models
    static constexpr int kMaxBurst = 1000;               // most particles one count of a line emits

    // The node "CPShot" with a new mesh drawable (kind 0), held as the own drawable; no sound,
    // launch value -1.
    explicit CPShot(const std::string& prototypeName);
    ~CPShot() override;

    // A new instance of the same kind made from this prototype (see CloneAs).
    virtual CPPtr<CPShot> Clone() = 0;
    // One frame of the shot's life: true lives on and is drawn this frame; false has finished,
    // is not drawn and goes back to its pool.
    virtual bool Update() = 0;
    // The weapons.dat name the shot was made from; never changes.
    virtual const std::string& GetPrototypeName() const { return m_prototypeName; }
    // The kind word: "simple" unless a kind says otherwise (the gibs answer "gib"). Nothing in
    // the game asks it; it names a shot in dumps and tests.
    virtual std::string GetType() const { return "simple"; }
    // The weapons.dat names a launch of this shot may spawn (hit effects, explosions, debris);
    // the loader refuses prototypes that spawn themselves through them. None unless a kind says.
    virtual std::vector<std::string> ListSpawnedNames() const { return {}; }
    // The base reads the last parameter, the sound parameter: "file[,mode]" (double quotes
    // group). "none" leaves the sound as it is; mode "2d" a 2-D sound, any other mode or none a
    // 3-D one, both from the sound cache (nothing without one). Always true. An empty list
    // (which the factory never passes) changes nothing.
    virtual bool Init(const std::vector<std::string>& params);
    // Stores value, position and direction (unchanged, not normalised), turns the node to face
    // the direction (FacingRotation), places a 3-D sound at the position, then stops, rewinds
    // and plays the sound once. Does not move the node. owner is released; extra is ignored.
    // Either pointer may be null: it reads as the zero vector.
    virtual void Launch(const Vec3* position, const Vec3* direction, float value,
                        CPPtr<CPGameObject> owner, const void* extra);

    // true when count lies in 0..limit; otherwise logs the line's name, what the count is and
    // the bound, for a kind's Init to refuse the line.
    bool CheckCount(int count, int limit, const char* what) const;
    // Logs a value of the line that the kind guards at run time, with what it then does.
    void LogGuardedValue(const char* what, double value, const char* effect) const;

    // The target shares this shot's sound and takes its 2-D flag.
    void CopySoundTo(CPShot& target) const;

    // The rotation that turns the model's -Y axis onto the direction, the one facing rule of
    // every kind: (0, -1, 0) gives the identity, (1, 0, 0) a quarter turn about Z. Along +Y it
    // is half a turn about Z; a zero direction leaves the model unturned (identity).
    static D3DXQUATERNION FacingRotation(const Vec3& direction);

    const Vec3& GetStartPosition() const { return m_startPosition; }
    const Vec3& GetDirection() const { return m_direction; }
    float GetLaunchValue() const { return m_launchValue; }
    const CPPtr<CNSound>& GetSound() const { return m_sound; }
    // After Init: the sound file name, or "none".
    const std::string& GetSoundParam() const { return m_soundParam; }
    bool Is2DSound() const { return m_sound2D; }
    const CPPtr<CPRenderObject>& GetOwnDrawable() const { return m_ownDrawable; }

protected:
    // Loads the ".rdf" description (render layer 20) and makes this node a copy of it, which
    // replaces the drawable, boxes and children; false, the node as it was, when there is no
    // loader or the description cannot be loaded. The kinds with a model call it in Init.
    bool CopyModel(const std::string& description);

    // Adds the point light to the renderer's list of this frame while it holds fewer than 30
    // (nothing without a renderer): the glows of the explosion kinds.
    static void AddFrameLight(const D3DLIGHT9& light);

    // The first steps of every kind's Clone: a new T(prototype name, args...), sharing the
    // sound, made a copy of this node (CopyFrom). The kind then copies its own fields.
    template <class T, class... Args> CPPtr<T> CloneAs(Args&&... args)
    {
        CPPtr<T> shot(new T(m_prototypeName, std::forward<Args>(args)...));
        CopySoundTo(*shot);
        shot->CopyFrom(CPPtr<CPGameObject>(this));
        return shot;
    }

    Vec3 m_startPosition;                        // of the last launch; kinds may move it
    Vec3 m_direction;                            // of the last launch, as given

private:
    void PlayLaunchSound();

    const std::string     m_prototypeName;
    CPPtr<CNSound>        m_sound;               // null: silent
    std::string           m_soundParam;
    float                 m_launchValue = -1.0f;
    bool                  m_sound2D = false;
    CPPtr<CPRenderObject> m_ownDrawable;         // the mesh drawable made by the constructor
};
