#include "BinaryData.h"
#include "editor/EditorPictures.h"
#include "editor/EmbeddedAssets.h"

#include <gtest/gtest.h>

// The background decoding must leave each picture where the editor's controls look for it: in the framework's
// image cache under the resource's address, held there for later editors.
TEST (EditorPictures, DecodesEveryPictureIntoTheCacheTheEditorReads)
{
    EditorPictures::decodeInBackground();
    ASSERT_TRUE (EditorPictures::waitUntilDecoded (20000));

    juce::ImageCache::releaseUnusedImages();

    for (const auto* name : { BinaryData::SL_ider_png, BinaryData::Carvelle_BG_png, BinaryData::H_button_png })
    {
        const auto cached = juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) name);
        ASSERT_TRUE (cached.isValid());
    }

    EXPECT_EQ (EmbeddedAssets::image (FilmStrips::driveFader).getPixelData(),
               juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) BinaryData::SL_ider_png).getPixelData());
}
