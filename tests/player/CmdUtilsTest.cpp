/*
 * Narrows a dictionary of codec options to those one codec accepts, first for single keys and then
 * for each stream of an input, and checks the name and metadata lines reported for a stream. The
 * single-key tests settle the rules about media letters and option flags that the test with a
 * whole input relies on. The caller owns the filtered dictionaries and the array that holds them,
 * so the tests free them along with their own options.
 */
#include "client/player/decoding/AVStreamProperties.h"
#include "client/player/engine/CmdUtils.h"

#include "tests/player/TestMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>

namespace {

// Copies the dictionary into a map, so comparisons do not depend on the order of entries. A null
// dictionary gives an empty map.
std::map<std::string, std::string> Entries(const AVDictionary* dict) {
    std::map<std::string, std::string> entries;
    const AVDictionaryEntry* entry = nullptr;
    // An empty key with this flag matches every entry, and passing the last entry back continues
    // the search after it.
    while ((entry = av_dict_get(dict, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        entries[entry->key] = entry->value;
    }
    return entries;
}

struct FilterCase {
    const char* name;
    AVCodecID codec;
    bool encoder;
    const char* key;
    const char* keptAs;  // null: dropped
};

// Parameter names in test output.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

// A leading v, a or s is a media letter and is removed if it fits the codec's type: "vthreads"
// becomes "threads" for video and is dropped for sound. "ar" starts with the sound letter but is
// an option itself and stays whole, while "aar" loses one letter. Options private to a decoder,
// such as "enable_er", are found only under their full name.
const FilterCase kFilterCases[] = {
    {"VideoDecoderKeepsCodecOption", AV_CODEC_ID_H264, false, "threads", "threads"},
    {"VideoLetterPrefixIsStripped", AV_CODEC_ID_H264, false, "vthreads", "threads"},
    {"OtherMediaLetterIsDropped", AV_CODEC_ID_H264, false, "athreads", nullptr},
    {"StreamSpecifierIsNotInterpreted", AV_CODEC_ID_H264, false, "threads:v", nullptr},
    {"SoundOptionDoesNotApplyToVideo", AV_CODEC_ID_H264, false, "ar", nullptr},
    {"PrivateDecoderOptionIsKept", AV_CODEC_ID_H264, false, "enable_er", "enable_er"},
    {"PrefixOnlyReachesTheCodecClass", AV_CODEC_ID_H264, false, "venable_er", nullptr},
    {"EncodingOptionDoesNotApplyToADecoder", AV_CODEC_ID_H264, false, "b", nullptr},
    {"UnknownKeyIsDropped", AV_CODEC_ID_H264, false, "no_such_option", nullptr},
    {"SoundDecoderKeepsSoundOption", AV_CODEC_ID_AAC, false, "ar", "ar"},
    {"SoundLetterPrefixIsStripped", AV_CODEC_ID_AAC, false, "aar", "ar"},
    {"VideoLetterOnSoundIsDropped", AV_CODEC_ID_AAC, false, "vthreads", nullptr},
    {"SubtitleLetterPrefixIsStripped", AV_CODEC_ID_SUBRIP, false, "ssub_charenc", "sub_charenc"},
    {"EncoderKeepsEncodingOption", AV_CODEC_ID_AAC, true, "b", "b"},
    {"EncoderDropsDecodingOnlyOption", AV_CODEC_ID_AAC, true, "sub_charenc", nullptr},
};

// Each case puts a single key through the filter, so the result is either that one entry or
// nothing.
class FilterCodecOptionsTest : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterCodecOptionsTest, KeepsOnlyWhatAppliesToTheCodec) {
    const FilterCase& c = GetParam();
    AVDictionary* options = nullptr;
    av_dict_set(&options, c.key, "1", 0);
    AVDictionary* filtered = FilterCodecOptions(options, c.codec, c.encoder);
    if (c.keptAs) {
        EXPECT_EQ(Entries(filtered), (std::map<std::string, std::string>{{c.keptAs, "1"}}));
    } else {
        // When nothing is kept the result is a null pointer, not an empty dictionary.
        EXPECT_EQ(filtered, nullptr);
    }
    av_dict_free(&filtered);
    av_dict_free(&options);
}

INSTANTIATE_TEST_SUITE_P(Keys, FilterCodecOptionsTest, testing::ValuesIn(kFilterCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(FilterCodecOptionsTest, CodecWithoutDecoderGivesNothing) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "threads", "2", 0);
    // Even "threads", which the cases above keep for a video decoder, is dropped when there is no
    // decoder to check it against.
    EXPECT_EQ(FilterCodecOptions(options, AV_CODEC_ID_NONE, false), nullptr);
    av_dict_free(&options);
}

TEST(FindFlaggedOptionTest, OptionWithoutFlagsCountsAsNotFound) {
    const AVClass* codecClass = avcodec_get_class();
    // The option functions expect an object that begins with a pointer to its AVClass. The address
    // of such a pointer is enough when AV_OPT_SEARCH_FAKE_OBJ is given, so no codec context has to
    // be made.
    void* fake = &codecClass;
    // FFmpeg's own search finds the name, so the null result on the next check comes from the
    // missing flags and not from an unknown option.
    ASSERT_NE(av_opt_find(fake, "time_base", nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ), nullptr);
    EXPECT_EQ(FindFlaggedOption(fake, "time_base", nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ), nullptr);
    EXPECT_NE(FindFlaggedOption(fake, "threads", nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ), nullptr);
    EXPECT_EQ(FindFlaggedOption(fake, "no_such_option", nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ),
              nullptr);
}

TEST(SetupStreamInfoOptionsTest, OneFilteredDictionaryPerStream) {
    playertest::TestInput input("av.mp4");
    AVFormatContext* ic = input.context();
    ASSERT_EQ(ic->nb_streams, 2u);
    AVDictionary* codecOptions = nullptr;
    // Each of the two options suits one stream only: "vthreads" reaches the video stream as
    // "threads", and "ar" reaches the sound stream unchanged.
    av_dict_set(&codecOptions, "vthreads", "1", 0);
    av_dict_set(&codecOptions, "ar", "44100", 0);
    AVDictionary** perStream = SetupStreamInfoOptions(ic, codecOptions);
    ASSERT_NE(perStream, nullptr);
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        const bool video = ic->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        const std::map<std::string, std::string> expected =
            video ? std::map<std::string, std::string>{{"threads", "1"}}
                  : std::map<std::string, std::string>{{"ar", "44100"}};
        EXPECT_EQ(Entries(perStream[i]), expected) << i;
        // The array holds separate dictionaries, so each is freed here before the array itself is
        // released.
        av_dict_free(&perStream[i]);
    }
    av_freep(&perStream);
    av_dict_free(&codecOptions);
}

TEST(SetupStreamInfoOptionsTest, InputWithoutStreamsGivesNone) {
    AVFormatContext* ic = avformat_alloc_context();
    EXPECT_EQ(SetupStreamInfoOptions(ic, nullptr), nullptr);
    avformat_free_context(ic);
}

TEST(AVStreamPropertiesTest, NamesTheDecoderAndListsTheMetadata) {
    playertest::TestInput input("subtitles.mkv");
    AVStream* video = input.context()->streams[input.BestStream(AVMEDIA_TYPE_VIDEO)];
    // Adds an entry with a known text to whatever the file brings along.
    av_dict_set(&video->metadata, "title", "Commentary", 0);
    TAVStreamProperties properties(video);
    EXPECT_EQ(properties.CodecName(), "h264");
    std::vector<std::string> expected;
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(video->metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        // The lines are compared as a vector, so Metas must give them as key=value and in the
        // dictionary's own order.
        expected.push_back(std::string(entry->key) + "=" + entry->value);
    }
    EXPECT_EQ(properties.Metas(), expected);
    // Shows that the list compared above was not empty and included the added entry.
    EXPECT_NE(std::find(expected.begin(), expected.end(), "title=Commentary"), expected.end());
}

TEST(AVStreamPropertiesTest, StreamWithoutDecoderHasNoNameAndNoLines) {
    AVFormatContext* ic = avformat_alloc_context();
    AVStream* stream = avformat_new_stream(ic, nullptr);
    stream->codecpar->codec_id = AV_CODEC_ID_NONE;
    // The stream does have metadata, so the empty list below comes from the missing decoder and
    // not from a lack of entries.
    av_dict_set(&stream->metadata, "language", "eng", 0);
    TAVStreamProperties properties(stream);
    EXPECT_EQ(properties.CodecName(), "");
    EXPECT_TRUE(properties.Metas().empty());
    // Frees the stream as well, so it has to wait until properties is no longer used.
    avformat_free_context(ic);
}

}  // namespace
