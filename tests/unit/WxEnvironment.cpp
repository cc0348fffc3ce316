// Headless tests still need the toolkit's modules (the standard image handlers among them).
#include "base/FileNames.h"
#include "kernels/decoder/DecoderProcess.h"
#include "kernels/metadata/MetadataLibrary.h"

#include <gtest/gtest.h>
#include <memory>
#include <wx/image.h>
#include <wx/init.h>

namespace {
class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // As the programs do, before any path is converted.
        KeepFileNameBytes();
        m_Init = std::make_unique<wxInitializer>();
        wxInitAllImageHandlers();
        // As the programs do: before any batch worker could reach the metadata library.
        PrepareMetadataLibrary();
        // This test program cannot serve as a decoder helper; the batch command can.
        decoder::SetHelperProgram(TM_HELPER_PROGRAM);
    }
    void TearDown() override { m_Init.reset(); }

private:
    std::unique_ptr<wxInitializer> m_Init;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WxEnvironment);
} // namespace
