/*
 * Plays one part's keyframe track as a kernel task. The keys live in a shared, unchanging
 * SPPartKeys installed through SetKeys, which SetTracks, CopyFrom and CloneFor all reach, and
 * which rewinds to key 0. Each Execute adds the frame delta and lets PassKeys carry m_key and
 * m_elapsed across finished intervals, stopping or looping at EndKey. It then blends the current
 * pose and writes it to the target node.
 */
#include "Render/animation/PPartAnimation.h"

#include "core/PGlobalTimer.h"
#include "platform/math/PD3DXMath.h"
#include "scene/PGameObject.h"

#include <algorithm>
#include <cmath>

void CPPartAnimation::SetTracks(const std::vector<D3DXMATRIX>& keys, const std::vector<float>& durations)
{
    const size_t count = std::min(keys.size(), durations.size());
    auto made = std::make_shared<SPPartKeys>();
    // Both lists are cut to the shorter length, so durations[key] exists for every key GetPose
    // uses.
    made->keys.assign(keys.begin(), keys.begin() + long(count));
    made->durations.assign(durations.begin(), durations.begin() + long(count));
    SetKeys(std::move(made));
}

void CPPartAnimation::SetKeys(std::shared_ptr<const SPPartKeys> keys)
{
    m_keys = std::move(keys);
    m_key = 0;
    m_elapsed = 0.0f;
}

void CPPartAnimation::CopyFrom(CPPtr<CPPartAnimation> source)
{
    if (!source || source.Get() == this)
        return;
    SetKeys(source->m_keys);
    SetLoop(source->IsLooping());
}

bool CPPartAnimation::Start()
{
    if (!IPTask::Start())
        return false;
    if (m_key >= EndKey()) {                     // an ended track plays again from its start
        m_key = 0;
        m_elapsed = 0.0f;
    }
    return true;
}

// For example, 5 durations end at key 3; with 3 or fewer the end is key 1, after the first
// interval.
int CPPartAnimation::EndKey() const { return std::max(int(m_keys->durations.size()) - 2, 1); }

bool CPPartAnimation::PassKeys()
{
    const std::vector<float>& durations = m_keys->durations;
    // Example with durations {1,1,1,1,1} (end key 3) and elapsed 2.5 at key 0: the loop passes
    // keys 0 and 1 and stops at key 2 with 0.5 left.
    while (m_elapsed > durations[size_t(m_key)]) {
        m_elapsed -= durations[size_t(m_key)];
        if (++m_key < EndKey())
            continue;
        if (!IsLooping()) {
            m_elapsed = 0.0f;                    // the pose stays on the key reached
            Stop();
            if (m_target)
                m_target->OnAnimationEnd();
            return false;
        }
        m_key = 0;
        if (m_target)
            m_target->OnAnimationEnd();
        // One restart a frame: what is left of the delta is taken modulo the length of the
        // played intervals (dropped when they last no time), then walked without a restart.
        double length = 0.0;
        for (int key = 0; key < EndKey(); ++key)
            length += std::max(durations[size_t(key)], 0.0f);
        // Example with the same durations: the played length is 3, so a leftover of 7.5 becomes
        // 1.5, and the walk below settles on key 1 with 0.5.
        m_elapsed = length > 0.0 ? float(std::fmod(double(std::max(m_elapsed, 0.0f)), length)) : 0.0f;
        // Stopping one key short of EndKey means this walk can never trigger a second restart in
        // the same frame.
        while (m_key + 1 < EndKey() && m_elapsed > durations[size_t(m_key)]) {
            m_elapsed -= durations[size_t(m_key)];
            ++m_key;
        }
        break;
    }
    return true;
}

void CPPartAnimation::Execute()
{
    // An empty track would index durations out of range in PassKeys, so it stops first.
    if (m_keys->durations.empty() || m_key >= EndKey()) {
        Stop();                                  // nothing (more) to play
        return;
    }
    m_elapsed += g_frameDelta;
    // A non-finite value is reset so the comparisons and fmod in PassKeys work on a finite number.
    if (!std::isfinite(m_elapsed))
        m_elapsed = 0.0f;
    PassKeys();
    if (!m_target)
        return;
    // A track that just stopped still applies its final pose here; the matrices are rebuilt after
    // the node moves.
    ApplyPose(*m_target, GetPose());
    m_target->UpdateMatrices();
}

D3DXMATRIX CPPartAnimation::GetPose() const
{
    D3DXMATRIX pose;
    D3DXMatrixIdentity(&pose);
    const std::vector<D3DXMATRIX>& keys = m_keys->keys;
    if (keys.empty())
        return pose;
    const int last = int(keys.size()) - 1;
    const int key = std::min(std::max(m_key, 0), last);
    const int next = std::min(key + 1, last);
    const float duration = m_keys->durations[size_t(key)];
    // For example, duration 2 and elapsed 0.5 give a fraction of 0.25.
    float fraction = duration > 0.0f ? m_elapsed / duration : 1.0f;
    fraction = std::min(std::max(fraction, 0.0f), 1.0f);
    // The matrices are blended as 16 consecutive floats starting at _11.
    const float* a = &keys[size_t(key)]._11;
    const float* b = &keys[size_t(next)]._11;
    float* out = &pose._11;
    for (int i = 0; i < 16; ++i)
        out[i] = a[i] + (b[i] - a[i]) * fraction;
    return pose;
}

void CPPartAnimation::ApplyPose(CPGameObject& node, const D3DXMATRIX& pose)
{
    D3DXQUATERNION turn;
    // The rotation is read from the blended matrix and normalised, since an element-wise blend
    // need not yield a unit rotation.
    D3DXQuaternionRotationMatrix(&turn, &pose);
    D3DXQuaternionNormalize(&turn, &turn);
    node.SetPosition(Vec3(pose._41, pose._42, pose._43));
    node.SetRotation(turn);
}

CPPtr<IPPartAnimation> CPPartAnimation::CloneFor(CPGameObject* target) const
{
    CPPtr<CPPartAnimation> copy(new CPPartAnimation);
    // CopyFrom takes a non-const pointer but only reads the source.
    copy->CopyFrom(const_cast<CPPartAnimation*>(this));
    copy->SetTarget(target);
    return copy;
}
