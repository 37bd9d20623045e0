/*
 * A command-line renderer. It loads the display font from the assets folder, renders each entry of
 * the art catalogue, writes each one as a PNG into the images folder, and, when asked, hands all
 * rendered images to the preview sheets. Exit code 2 means no arguments were given; exit code 1
 * means the font could not be loaded or a write failed.
 */
#include "ArtCatalogue.h"
#include "ArtStyle.h"
#include "PreviewSheets.h"

#include <iostream>

namespace
{
void printUsage()
{
    std::cerr << "usage: CarvelleArt <assets folder> [--preview <folder>]\n"
                 "Renders the editor's images into <assets folder>/images with the display font of\n"
                 "<assets folder>/fonts; --preview also writes a contact sheet and composites for review.\n";
}

bool writeResource (const ArtResource& resource, const juce::Image& image, const juce::File& folder)
{
    const auto png = PngEncoder::encode (image, resource.colourType);
    const auto file = folder.getChildFile (resource.fileName);

    if (! file.replaceWithData (png.getData(), png.getSize()))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    std::cout << resource.fileName << "  " << image.getWidth() << " x " << image.getHeight() << "  "
              << png.getSize() << " bytes\n";
    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.isEmpty())
    {
        printUsage();
        return 2;
    }

    const juce::File assets (juce::File::getCurrentWorkingDirectory().getChildFile (args[0]));
    const DisplayFont font (assets.getChildFile ("fonts/VogieSemiBoldExpanded.ttf"));

    if (! font.isValid())
    {
        std::cerr << "cannot load the display font from " << assets.getFullPathName() << "/fonts\n";
        return 1;
    }

    const auto imagesFolder = assets.getChildFile ("images");
    imagesFolder.createDirectory();

    std::map<juce::String, RenderedArt> rendered;

    for (const auto& resource : makeArtCatalogue (font))
    {
        const auto image = resource.render();

        // The first failed write ends the run, and files already written stay on disk.
        if (! writeResource (resource, image, imagesFolder))
            return 1;

        // Each image is kept under its file name with its frame count; only the preview sheets
        // read this map.
        rendered[resource.fileName] = { image, resource.numFrames };
    }

    const auto previewIndex = args.indexOf ("--preview");

    // The index must be above 0, so the assets folder argument is never taken as the flag, and a
    // folder must follow it. Otherwise no preview is written and the run still succeeds.
    if (previewIndex > 0 && previewIndex + 1 < args.size())
        writePreviewSheets (rendered, font.withHeight (16.0f), juce::File::getCurrentWorkingDirectory().getChildFile (args[previewIndex + 1]));

    return 0;
}
