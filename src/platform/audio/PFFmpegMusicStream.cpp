/*
 * Plays one local audio file as the game's music. RenderFile opens the file and a decoder for its
 * best audio stream, and DecodePiece pulls packets through the decoder until a piece of
 * kPieceFrames frames is ready. QueuePieces hands pieces to the stream source while it has free
 * slots. Run, Rewind and the periodic Pump keep that queue filled, and Pump turns a drained,
 * silent source into a single EC_COMPLETE event for GetEvent.
 */
#include "platform/audio/PFFmpegMusicStream.h"

#include "base/PLog.h"
#include "platform/PFFmpegInput.h"
#include "platform/PPathResolver.h"
#include "platform/audio/PALDevice.h"
#include "platform/audio/PDSound8.h"
#include "platform/audio/PVolumeLaw.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// The containers a track may come in: plain audio files, none that refers to other files.
constexpr const char* kFormats = "wav,ogg,flac,mp3,aiff";

} // namespace

std::unique_ptr<IPMusicStream> CPFFmpegMusicStream::Create()
{
    if (!CPALDevice::Acquire())
        return nullptr;
    // The device was acquired above, so returning null here lets the destructor release it.
    std::unique_ptr<CPFFmpegMusicStream> stream(new CPFFmpegMusicStream);
    if (!stream->m_source->IsValid())
        return nullptr;                          // the destructor gives the output back
    return stream;
}

CPFFmpegMusicStream::CPFFmpegMusicStream() : m_source(std::make_unique<CPALStreamSource>()) {}

CPFFmpegMusicStream::~CPFFmpegMusicStream()
{
    CloseFile();
    // The source is destroyed before the device is released, so it is gone before the output is
    // given back.
    m_source.reset();
    CPALDevice::Release();
}

void CPFFmpegMusicStream::CloseFile()
{
    av_packet_free(&m_packet);
    m_decoder.Close();
    avformat_close_input(&m_format);
    m_streamIndex = -1;
}

HRESULT CPFFmpegMusicStream::RenderFile(const std::string& gamePath)
{
    // Any earlier track is dropped first, so a failed call leaves no file open.
    CloseFile();
    std::string path;
    if (!ResolveExistingPath(gamePath, path)) {
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Music, "MUSIC: [%s] not found", gamePath.c_str());
        return VFW_E_NOT_FOUND;
    }
    if (OpenLocalMediaInput(path, kFormats, nullptr, &m_format) < 0) {
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Music, "MUSIC: [%s] is not a track that can be played", gamePath.c_str());
        return VFW_E_UNSUPPORTED_STREAM;
    }
    m_streamIndex = FindBestStream(m_format, AVMEDIA_TYPE_AUDIO, nullptr);
    m_packet = av_packet_alloc();
    if (m_streamIndex < 0 || !m_packet || !m_decoder.Open(*m_format->streams[m_streamIndex], nullptr)) {
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Music, "MUSIC: [%s] holds no playable audio", gamePath.c_str());
        // Frees the packet and the format context opened above.
        CloseFile();
        return VFW_E_UNSUPPORTED_STREAM;
    }
    m_inputDone = m_decodeDone = false;
    return S_OK;
}

bool CPFFmpegMusicStream::DecodePiece(std::vector<int16_t>& samples)
{
    samples.clear();
    int packets = 0;
    const size_t piece = size_t(kPieceFrames) * size_t(m_decoder.GetChannels());
    // Stops once the piece holds at least kPieceFrames frames. A piece can overshoot by up to one
    // frame's samples; stereo needs 8192 samples.
    while (!m_decodeDone && samples.size() < piece) {
        const int received = m_decoder.Receive(samples);
        if (received == 0)
            continue;
        // EAGAIN after input has ended cannot be satisfied, so it also ends decoding. After the
        // null packet at end of file, the decoder answers AVERROR_EOF, which ends the loop the
        // same way.
        if (received != AVERROR(EAGAIN) || m_inputDone) {
            m_decodeDone = true;                 // the end, or damage treated as the end
            break;
        }
        // Counts packet reads. A piece may come back short or empty, and an empty one makes
        // QueuePieces stop until the next call.
        if (++packets > kPacketsPerPiece)
            break;                               // the rest next time: a frame stays short
        if (av_read_frame(m_format, m_packet) < 0) {
            // Sending null puts the decoder into draining, so it gives up the frames it still
            // holds.
            m_decoder.Send(nullptr);
            m_inputDone = true;
            continue;
        }
        if (m_packet->stream_index == m_streamIndex)
            m_decoder.Send(m_packet);            // a damaged packet is skipped
        // Packets of other streams are dropped unread.
        av_packet_unref(m_packet);
    }
    return !samples.empty();
}

int CPFFmpegMusicStream::QueuePieces(int count)
{
    if (!m_decoder.IsOpen())
        return 0;
    std::vector<int16_t> samples;
    int queued = 0;
    // Stops at the requested count, when the source has no free slot, when nothing more decodes,
    // or when Queue refuses.
    while (queued < count && m_source->GetFreePieces() > 0 && DecodePiece(samples) &&
           m_source->Queue(samples, m_decoder.GetChannels(), m_decoder.GetRate()))
        ++queued;
    return queued;
}

HRESULT CPFFmpegMusicStream::Run()
{
    if (!m_decoder.IsOpen())
        return VFW_E_NOT_CONNECTED;
    // A second Run while running changes nothing.
    if (m_state != kMusicStateRunning) {
        m_state = kMusicStateRunning;
        QueuePieces(kPieces);
        // Reapplies the gain SetVolume may have set while stopped.
        m_source->SetGain(m_gain);
        m_source->Play();                        // nothing left to hear: Pump reports the end
    }
    return S_OK;
}

HRESULT CPFFmpegMusicStream::Stop()
{
    // Pausing keeps the queued pieces and the decoder's place, so Run continues from there.
    if (m_decoder.IsOpen())
        m_source->Pause();
    m_state = kMusicStateStopped;
    return S_OK;
}

HRESULT CPFFmpegMusicStream::Rewind()
{
    if (!m_decoder.IsOpen())
        return VFW_E_NOT_CONNECTED;
    // Queued audio from the old position is discarded before seeking.
    m_source->Reset();
    if (av_seek_frame(m_format, m_streamIndex, 0, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(m_format, -1, 0, AVSEEK_FLAG_BACKWARD);
    // Drops frames decoded before the seek.
    m_decoder.Flush();
    m_inputDone = m_decodeDone = false;
    m_endReported = false;
    // A stopped stream is only repositioned; Run fills it later.
    if (m_state == kMusicStateRunning) {
        QueuePieces(kPieces);
        m_source->Play();
    }
    return S_OK;
}

HRESULT CPFFmpegMusicStream::GetState(int* state)
{
    if (!state)
        return E_INVALIDARG;
    *state = m_state;
    return S_OK;
}

bool CPFFmpegMusicStream::GetEvent(long* code)
{
    if (!m_endPending || !code)
        return false;
    // Clearing the flag makes each end produce the event only once.
    m_endPending = false;
    *code = EC_COMPLETE;
    return true;
}

HRESULT CPFFmpegMusicStream::SetVolume(int32_t millibels)
{
    if (millibels < DSBVOLUME_MIN || millibels > DSBVOLUME_MAX)
        return E_INVALIDARG;
    // Stored so Run can apply it again later.
    m_gain = MillibelsToGain(millibels);
    m_source->SetGain(m_gain);
    return S_OK;
}

void CPFFmpegMusicStream::Pump()
{
    // After the end has been reported, Pump does nothing until Rewind clears m_endReported.
    if (!m_decoder.IsOpen() || m_state != kMusicStateRunning || m_endReported)
        return;
    m_source->Recycle();
    // Refills as many slots as the source reports free after Recycle.
    QueuePieces(m_source->GetFreePieces());
    if (m_source->IsPlaying())
        return;
    if (!m_source->IsQueueEmpty()) {
        m_source->Play();                        // the queue ran dry during a long frame
        return;
    }
    // Everything decoded has been heard: the track is over. The state stays "running" until
    // the owner stops it, as the graph's does.
    m_endReported = true;
    m_endPending = true;
}
