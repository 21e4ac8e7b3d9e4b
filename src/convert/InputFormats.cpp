/*
 * Answers two questions from one fixed table of transcoder demuxers, where each entry is either
 * read (it has no reason) or left out with what it is and why. The first question is which names
 * form the list of formats that may be read. The second is which entry a given demuxer name
 * belongs to. Both scan the table linearly in its written order. Left-out entries never reach the
 * list but are still found by name, so a caller can tell a refused format, with its reason, from a
 * name that is in no entry, for which the lookup returns null.
 */
#include "convert/InputFormats.h"

namespace {

// Every demuxer that the transcoder versions the package supports know, by the name that
// `ffmpeg -demuxers` prints. Without a reason the demuxer is read: it reads only the file it
// is given. With one it is left out, and the reason says what such a file is and what reading
// it would do.
constexpr InputFormat kInputFormats[] = {
    // ffmpeg 5.1 (Debian 12), which reads only its input.
    {"3dostr"}, {"4xm"}, {"aa"}, {"aac"}, {"aax"}, {"ac3"}, {"ace"}, {"acm"}, {"act"}, {"adf"},
    {"adp"}, {"ads"}, {"adx"}, {"aea"}, {"afc"}, {"aiff"}, {"aix"}, {"alaw"}, {"alias_pix"},
    {"alp"}, {"amr"}, {"amrnb"}, {"amrwb"}, {"anm"}, {"apc"}, {"ape"}, {"apm"}, {"apng"},
    {"aptx"}, {"aptx_hd"}, {"aqtitle"}, {"argo_asf"}, {"argo_brp"}, {"argo_cvg"}, {"asf"},
    {"asf_o"}, {"ass"}, {"ast"}, {"au"}, {"av1"}, {"avi"}, {"avr"}, {"avs"}, {"avs2"}, {"avs3"},
    {"bethsoftvid"}, {"bfi"}, {"bfstm"}, {"bin"}, {"bink"}, {"binka"}, {"bit"}, {"bitpacked"},
    {"bmp_pipe"}, {"bmv"}, {"boa"}, {"brender_pix"}, {"brstm"}, {"c93"}, {"caf"}, {"cavsvideo"},
    {"cdg"}, {"cdxl"}, {"cine"}, {"codec2"}, {"codec2raw"}, {"cri_pipe"}, {"data"}, {"daud"},
    {"dcstr"}, {"dds_pipe"}, {"derf"}, {"dfa"}, {"dfpwm"}, {"dhav"}, {"dirac"}, {"dnxhd"},
    {"dpx_pipe"}, {"dsf"}, {"dsicin"}, {"dss"}, {"dts"}, {"dtshd"}, {"dv"}, {"dvbsub"},
    {"dvbtxt"}, {"dxa"}, {"ea"}, {"ea_cdata"}, {"eac3"}, {"epaf"}, {"exr_pipe"}, {"f32be"},
    {"f32le"}, {"f64be"}, {"f64le"}, {"ffmetadata"}, {"film_cpk"}, {"filmstrip"}, {"fits"},
    {"flac"}, {"flic"}, {"flv"}, {"frm"}, {"fsb"}, {"fwse"}, {"g722"}, {"g723_1"}, {"g726"},
    {"g726le"}, {"g729"}, {"gdv"}, {"gem_pipe"}, {"genh"}, {"gif"}, {"gif_pipe"}, {"gsm"},
    {"gxf"}, {"h261"}, {"h263"}, {"h264"}, {"hca"}, {"hcom"}, {"hevc"}, {"hnm"}, {"ico"},
    {"idcin"}, {"idf"}, {"iff"}, {"ifv"}, {"ilbc"}, {"image2pipe"}, {"ingenient"}, {"ipmovie"},
    {"ipu"}, {"ircam"}, {"iss"}, {"iv8"}, {"ivf"}, {"ivr"}, {"j2k_pipe"}, {"jacosub"},
    {"jpeg_pipe"}, {"jpegls_pipe"}, {"jpegxl_pipe"}, {"jv"}, {"kux"}, {"kvag"}, {"libgme"},
    {"libopenmpt"}, {"live_flv"}, {"lmlm4"}, {"loas"}, {"lrc"}, {"luodat"}, {"lvf"}, {"lxf"},
    {"m4v"}, {"matroska,webm"}, {"mca"}, {"mcc"}, {"mgsts"}, {"microdvd"}, {"mjpeg"},
    {"mjpeg_2000"}, {"mlp"}, {"mm"}, {"mmf"}, {"mods"}, {"moflex"}, {"mov,mp4,m4a,3gp,3g2,mj2"},
    {"mp3"}, {"mpc"}, {"mpc8"}, {"mpeg"}, {"mpegts"}, {"mpegtsraw"}, {"mpegvideo"}, {"mpjpeg"},
    {"mpl2"}, {"mpsub"}, {"msf"}, {"msnwctcp"}, {"msp"}, {"mtaf"}, {"mtv"}, {"mulaw"}, {"musx"},
    {"mv"}, {"mvi"}, {"mxf"}, {"mxg"}, {"nc"}, {"nistsphere"}, {"nsp"}, {"nsv"}, {"nut"}, {"nuv"},
    {"obu"}, {"ogg"}, {"oma"}, {"paf"}, {"pam_pipe"}, {"pbm_pipe"}, {"pcx_pipe"}, {"pfm_pipe"},
    {"pgm_pipe"}, {"pgmyuv_pipe"}, {"pgx_pipe"}, {"phm_pipe"}, {"photocd_pipe"}, {"pictor_pipe"},
    {"pjs"}, {"pmp"}, {"png_pipe"}, {"pp_bnk"}, {"ppm_pipe"}, {"psd_pipe"}, {"psxstr"}, {"pva"},
    {"pvf"}, {"qcp"}, {"qdraw_pipe"}, {"qoi_pipe"}, {"r3d"}, {"rawvideo"}, {"realtext"},
    {"redspark"}, {"rl2"}, {"rm"}, {"roq"}, {"rpl"}, {"rsd"}, {"rso"}, {"s16be"}, {"s16le"},
    {"s24be"}, {"s24le"}, {"s32be"}, {"s32le"}, {"s337m"}, {"s8"}, {"sami"}, {"sbc"}, {"scc"},
    {"scd"}, {"sdr2"}, {"sds"}, {"sdx"}, {"ser"}, {"sga"}, {"sgi_pipe"}, {"shn"}, {"siff"},
    {"simbiosis_imx"}, {"sln"}, {"smjpeg"}, {"smk"}, {"smush"}, {"sol"}, {"sox"}, {"spdif"},
    {"srt"}, {"stl"}, {"subviewer"}, {"subviewer1"}, {"sunrast_pipe"}, {"sup"}, {"svag"},
    {"svg_pipe"}, {"svs"}, {"swf"}, {"tak"}, {"tedcaptions"}, {"thp"}, {"tiertexseq"},
    {"tiff_pipe"}, {"tmv"}, {"truehd"}, {"tta"}, {"tty"}, {"txd"}, {"ty"}, {"u16be"}, {"u16le"},
    {"u24be"}, {"u24le"}, {"u32be"}, {"u32le"}, {"u8"}, {"v210"}, {"v210x"}, {"vag"},
    {"vbn_pipe"}, {"vc1"}, {"vc1test"}, {"vidc"}, {"vividas"}, {"vivo"}, {"vmd"}, {"voc"},
    {"vpk"}, {"vplayer"}, {"vqf"}, {"w64"}, {"wav"}, {"wc3movie"}, {"webm_dash_manifest"},
    {"webp_pipe"}, {"webvtt"}, {"wsaud"}, {"wsd"}, {"wsvqa"}, {"wtv"}, {"wv"}, {"wve"}, {"xa"},
    {"xbin"}, {"xbm_pipe"}, {"xmv"}, {"xpm_pipe"}, {"xvag"}, {"xwd_pipe"}, {"xwma"}, {"yop"},
    {"yuv4mpegpipe"},
    // Later ffmpeg versions and other builds, which read only their input.
    {"apac"}, {"apv"}, {"libmodplug"}, {"bonk"}, {"evc"}, {"hdr_pipe"}, {"iamf"}, {"jpegxl_anim"}, {"laf"},
    {"lc3"}, {"osq"}, {"pdv"}, {"qoa"}, {"rcwt"}, {"rka"}, {"usm"}, {"vvc"}, {"wady"}, {"wavarc"},
    {"xmd"},

    // They read other files, beside the source or named inside it.
    {"concat", "a list of other files", "which reads other files"},
    {"hls", "an HLS playlist", "which reads other files or the network"},
    {"dash", "a DASH manifest", "which reads other files or the network"},
    {"imf", "an IMF composition", "which reads other files"},
    {"image2", "an image sequence", "which reads the numbered files beside it"},
    {"mlv", "a Magic Lantern video", "which also reads the numbered files beside it"},
    {"vobsub", "a VobSub index", "which reads the subtitle file beside it"},
    {"dvdvideo", "a DVD structure", "which reads other files or a disc"},
    // They receive from the network.
    {"sdp", "a stream description (SDP)", "which receives from the network"},
    {"rtp", "an RTP stream", "which receives from the network"},
    {"rtsp", "an RTSP stream", "which receives from the network"},
    {"sap", "a session announcement (SAP)", "which receives from the network"},
    // They make media from a description or a script instead of reading it.
    {"lavfi", "a filter graph", "which makes media from a description and may read other files"},
    {"sbg", "a binaural beat script", "which makes audio from a script"},
    {"avisynth", "an AviSynth script", "which runs a script"},
    {"vapoursynth", "a VapourSynth script", "which runs a script"},
    // Devices: sound cards, cameras, the screen, discs.
    {"alsa", "an ALSA sound device", "which records from a device"},
    {"oss", "an OSS sound device", "which records from a device"},
    {"pulse", "a PulseAudio source", "which records from a device"},
    {"jack", "a JACK sound port", "which records from a device"},
    {"openal", "an OpenAL capture device", "which records from a device"},
    {"sndio", "an sndio sound device", "which records from a device"},
    {"video4linux2,v4l2", "a video capture device", "which records from a device"},
    {"fbdev", "a frame buffer device", "which records the screen"},
    {"kmsgrab", "a display capture", "which records the screen"},
    {"x11grab", "an X11 screen capture", "which records the screen"},
    {"gdigrab", "a screen capture", "which records the screen"},
    {"iec61883", "a FireWire capture device", "which records from a device"},
    {"libdc1394", "a FireWire camera", "which records from a device"},
    {"libcdio", "an audio CD", "which reads from a disc drive"},
    {"decklink", "a capture card", "which records from a device"},
    {"dshow", "a DirectShow capture device", "which records from a device"},
    {"vfwcap", "a Video for Windows capture device", "which records from a device"},
    {"avfoundation", "an AVFoundation capture device", "which records from a device"},
    {"android_camera", "a camera", "which records from a device"},
};

// The whole name as listed, or one of its names ("mov" of "mov,mp4,m4a,3gp,3g2,mj2").
bool NameMatches(const char* names, const QString& name) {
    // The listed names are ASCII literals, so Latin-1 decoding gives them unchanged.
    const QString listed = QString::fromLatin1(names);
    // The whole-string test matches an entry's full comma list, as ReadInputFormats returns it;
    // the split test matches one part. Example: "mp4" is not "mov,mp4,m4a,3gp,3g2,mj2", but that
    // splits into six parts and one of them is "mp4", so it matches. Both tests are
    // case-sensitive, so "MP4" matches nothing. An empty name matches nothing either, because no
    // entry is empty or has an empty part between commas.
    return listed == name || listed.split(QLatin1Char(',')).contains(name);
}

} // namespace

// Builds the allowed list in table order with one string per entry, so a multi-name entry such as
// "matroska,webm" stays a single comma-joined item rather than two.
QStringList ReadInputFormats() {
    QStringList names;
    for (const InputFormat& format : kInputFormats) {
        // Entries written with only a name leave what and why null, so read() holds for them;
        // every entry that carries a reason is skipped here.
        if (format.read())
            names.append(QString::fromLatin1(format.names));
    }
    // A fresh list is built on each call; nothing is cached between calls.
    return names;
}

// Returns the first entry whose names match. The pointer points into the static table, so it stays
// valid for the whole program and is never freed by the caller.
const InputFormat* FindInputFormat(const QString& name) {
    for (const InputFormat& format : kInputFormats) {
        // Each entry is tried whole first, then part by part, so an entry is found by any one of
        // its comma-separated names.
        if (NameMatches(format.names, name))
            return &format;
    }
    // Null for a name that is in no entry, whether read or left out; callers check for it before
    // looking at what or why.
    return nullptr;
}
