#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/render/PictureDecoder.h"
#include "engine/render/PictureHeader.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextureCache.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RenderFixture.h"

namespace qb::test {
namespace {

const std::string kImages = QB_SOURCE_DIR "/tests/data/images/";

// What the header says, before any of the picture is decoded.
TEST(PictureHeader, GivesTheSizeAndWhetherPixelsMaySeeThrough) {
    struct Case {
        std::string file;
        int width, height;
        bool alpha;
    };
    const Case cases[] = {
        {kImages + "rgba.png", 2, 1, true},
        {kImages + "rgb.png", 2, 1, false},
        {kImages + "palette.png", 2, 1, true},
        {kImages + "grey.png", 2, 1, false},
        {kImages + "rgb-13x3.png", 13, 3, false},
        {QB_BINARY_DIR "/assets/level/1/bg1.jpg", 1136, 480, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        auto h = PictureHeader::read(c.file, error);
        ASSERT_TRUE(h) << error;
        EXPECT_EQ(h->width, c.width);
        EXPECT_EQ(h->height, c.height);
        EXPECT_EQ(h->alpha, c.alpha);
    }
    for (const std::string& file : {kImages + "damaged.png", kImages + "absent.png",
                                    std::string(QB_SOURCE_DIR "/README.md")}) {
        SCOPED_TRACE(file);
        std::string error;
        EXPECT_FALSE(PictureHeader::read(file, error));
        EXPECT_FALSE(error.empty());
    }
}

// A decoded picture knows, tile by tile, where it can be seen through: what its rows show,
// whether they were read for it or not (a picture widened from RGB is opaque all over).
TEST(PictureDecoderTest, DecodedPicturesKnowWhereTheySeeThrough) {
    const std::string files[] = {kImages + "rgba.png", kImages + "rgb.png", kImages + "palette.png",
                                 kImages + "grey.png", QB_BINARY_DIR "/assets/level/1/bg1.jpg"};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::string error;
        auto header = PictureHeader::read(file, error);
        ASSERT_TRUE(header) << error;
        PictureDecoder::Job job;
        job.path = file;
        job.width = header->width;
        job.height = header->height;
        PictureDecoder::decode(job);
        ASSERT_TRUE(job.ok) << job.error;
        TileCoverage read =
            TileCoverage::ofPixels(job.image.data(), job.width * 4, job.width, job.height, 3);
        EXPECT_EQ(job.coverage.opaque(), read.opaque());
        ASSERT_EQ(job.coverage.tilesAcross(), read.tilesAcross());
        ASSERT_EQ(job.coverage.tilesDown(), read.tilesDown());
        for (int ty = 0; ty < read.tilesDown(); ++ty) {
            for (int tx = 0; tx < read.tilesAcross(); ++tx) {
                ASSERT_EQ(job.coverage.at(tx, ty), read.at(tx, ty)) << tx << ", " << ty;
            }
        }
    }
}

// A worker that meets a damaged picture says why; what SDL kept on that thread for its error
// goes with the worker (the sanitizer build's leak check at exit holds that).
TEST(PictureDecoderTest, AWorkerMeetingADamagedPictureLeavesNothingBehind) {
    const std::string cut = testing::TempDir() + "qb-cut-" + std::to_string(::getpid()) + ".png";
    { std::ofstream(cut, std::ios::binary) << readFile(kImages + "rgb-13x3.png").substr(0, 40); }
    auto job = std::make_shared<PictureDecoder::Job>();
    job->path = cut;
    job->width = 13;
    job->height = 3;
    {
        PictureDecoder decoder(1);
        decoder.submit(job);
        // Polled, never finished here: the worker decodes it.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!decoder.done(*job) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(decoder.done(*job));
    }
    std::filesystem::remove(cut);
    EXPECT_FALSE(job->ok);
    EXPECT_FALSE(job->error.empty());
}

using PictureLoad = RenderFixture;

// A picture whose header is sound and whose rows are not: the scene is built on its size, it is
// drawn as a transparent picture, and one line names the file.
TEST_F(PictureLoad, RowsDamagedPastTheHeaderShowNothingAndSaySo) {
    std::string bytes = readFile(kImages + "rgb-13x3.png");
    writeFile("cut.png", bytes.substr(0, 40));
    LogCapture log;
    auto s = Sprite::create("cut.png");
    ASSERT_FALSE(s->isPlaceholder());
    EXPECT_EQ(s->contentSize(), Size(13, 3));
    s->setAnchor({0, 1});
    s->setPosition(0, kHeight);
    Image frame = render(*s);
    EXPECT_TRUE(colorNear(frame.at(0, 0), kBlack));
    EXPECT_NE(log.text().find("cut.png"), std::string::npos) << log.text();
    EXPECT_EQ(renderer().picturesPending(), 0u);
}

// A picture comes out whole however many frames pass between its loading and its first draw
// (its texture is made, and its rows decoded, in the frames between; a draw before then waits
// for them), and one let go before it is drawn leaves nothing pending.
TEST_F(PictureLoad, APictureIsWholeWhenFirstDrawnAndNothingIsLeftPending) {
    Image picture(40, 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            picture.set(x, y, {static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), 77, 255});
        }
    }
    writePng("fresh.png", picture);
    writePng("dropped.png", picture);
    RefPtr<Node> empty = Node::create();
    for (int framesBefore : {0, 1, 2, 5}) {
        SCOPED_TRACE(framesBefore);
        stage().textures().clear();
        auto s = Sprite::create("fresh.png");
        auto gone = Sprite::create("dropped.png");
        gone = nullptr;
        stage().textures().clear();
        s->setAnchor({0, 1});
        s->setPosition(0, kHeight);
        for (int f = 0; f < framesBefore; ++f) {
            render(*empty);
        }
        Image frame = render(*s);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                ASSERT_EQ(frame.at(x, y), picture.at(x, y)) << x << ", " << y;
            }
        }
        EXPECT_EQ(renderer().picturesPending(), 0u);
    }
}

// However a job is asked after, its rows are the picture's, and a job the caller wants now is
// finished (or dropped) even while the workers are held for a frame being drawn.
TEST(PictureDecoderTest, JobsFinishHoweverTheyAreAskedAfter) {
    const std::string file = kImages + "rgb-13x3.png";
    auto jobFor = [&file] {
        auto job = std::make_shared<PictureDecoder::Job>();
        job->path = file;
        job->width = 13;
        job->height = 3;
        return job;
    };
    auto reference = jobFor();
    PictureDecoder::decode(*reference);
    ASSERT_TRUE(reference->ok) << reference->error;
    enum class Ask { Finish, FinishHeld, PollAfterRelease, CancelHeld, FinishAll };
    struct Case {
        const char* name;
        Ask ask;
    };
    const Case cases[] = {
        {"finished at once", Ask::Finish},
        {"finished while held", Ask::FinishHeld},
        {"polled once released", Ask::PollAfterRelease},
        {"cancelled while held", Ask::CancelHeld},
        {"finished all together", Ask::FinishAll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDecoder decoder(2);
        std::vector<std::shared_ptr<PictureDecoder::Job>> jobs;
        if (c.ask != Ask::Finish) {
            decoder.holdWorkers();
        }
        for (int i = 0; i < 4; ++i) {
            jobs.push_back(jobFor());
            decoder.submit(jobs.back());
        }
        // Let the workers start (and pause) on some of them.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (c.ask == Ask::FinishAll) {
            decoder.finishAll(jobs);
        }
        for (auto& job : jobs) {
            switch (c.ask) {
                case Ask::Finish:
                case Ask::FinishHeld:
                    decoder.finish(job);
                    break;
                case Ask::PollAfterRelease: {
                    decoder.releaseWorkers();
                    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                    while (!decoder.done(*job) && std::chrono::steady_clock::now() < until) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    ASSERT_TRUE(decoder.done(*job));
                    break;
                }
                case Ask::CancelHeld:
                    decoder.cancel(job);
                    ASSERT_TRUE(decoder.done(*job));
                    break;
                case Ask::FinishAll:
                    ASSERT_TRUE(decoder.done(*job));
                    break;
            }
            if (c.ask == Ask::CancelHeld && !job->ok) {
                EXPECT_EQ(job->error, "dropped");
                continue;
            }
            ASSERT_TRUE(job->ok) << job->error;
            ASSERT_EQ(job->image.width(), 13);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 13; ++x) {
                    ASSERT_EQ(job->image.at(x, y), reference->image.at(x, y)) << x << ", " << y;
                }
            }
        }
    }
}

}  // namespace
}  // namespace qb::test
