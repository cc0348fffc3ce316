// The program's registry against the tests' catalogue of add-ons: the same add-ons, of the same
// classes, in the same order, each declaring the batch id the catalogue gives it.
#include "addons/common/PlainAddOn.h"
#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"

#include "AddOnCatalogue.h"

#include <gtest/gtest.h>

using addoncatalogue::kAddOns;
using addoncatalogue::Kind;

TEST(AddOnCatalogueTest, RegistryHoldsExactlyTheCatalogueInOrderWithItsBatchIds) {
    cAddOnHandler registry;
    RegisterAddOns(registry);
    ASSERT_EQ(registry.GetCount(), addoncatalogue::kCount);
    for (const addoncatalogue::AddOn& row : kAddOns) {
        SCOPED_TRACE(row.label);
        const cAddOnBase* addOn = registry.Get(row.index);
        ASSERT_TRUE(addoncatalogue::IsOf(row, addOn));
        EXPECT_EQ(addOn->m_Index, row.index);
        EXPECT_EQ(addOn->Declaration().id, row.id);
        if (*row.id) {
            EXPECT_EQ(registry.FindById(row.id), addOn);
        }
        // What the catalogue calls plain is what the program runs without asking anything.
        EXPECT_EQ(dynamic_cast<const tmPlainAddOn*>(addOn) != nullptr, row.kind == Kind::kPlain);
        if (row.kind == Kind::kPlain) {
            EXPECT_TRUE(addOn->Declaration().parameters.empty());
        }
    }
    EXPECT_EQ(registry.Get(addoncatalogue::kCount), nullptr);
    EXPECT_EQ(registry.FindById(""), nullptr);
}
