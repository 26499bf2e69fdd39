# The plug-in's identity, in one place: every format, the tools and the tests read it from here.

set(BREVANE_PRODUCT_NAME      "Brevane")
set(BREVANE_DESCRIPTION       "Brevane")
set(BREVANE_COMPANY_NAME      "Tessarine")
set(BREVANE_COMPANY_WEBSITE   "https://www.tessarine.example")
set(BREVANE_VERSION           "1.0.0")
set(BREVANE_MANUFACTURER_CODE "TSRN")
set(BREVANE_PLUGIN_CODE       "TsBv")
set(BREVANE_BUNDLE_ID         "com.tessarine.brevane")
set(BREVANE_AAX_IDENTIFIER    "com.tessarine.brevane")
set(BREVANE_LV2_URI           "https://www.tessarine.example/plugins/brevane")
# The product's home page, on the maker's site, and its licence as an SPDX identifier: the LV2
# bundle's metadata (doap:homepage, doap:license) carries them.
set(BREVANE_HOMEPAGE          "${BREVANE_COMPANY_WEBSITE}/plugins/brevane")
set(BREVANE_LICENSE           "GPL-3.0-or-later")
set(BREVANE_LICENSE_URI       "http://spdx.org/licenses/${BREVANE_LICENSE}")
# Who answers for the packages (the .deb's Maintainer field), at the maker's domain.
set(BREVANE_MAINTAINER        "Tessarine <brevane@tessarine.example>")
# The maintainer's mailbox, on the maker's domain (the LV2 bundle's doap:maintainer).
set(BREVANE_MAINTAINER_EMAIL  "brevane@tessarine.example")
# The LV2 plug-in's version under its URI (LV2 has no major version: the URI is it). 2.0 is the
# plug-in with a control port for Amount and no atom ports, above the 0.x one with atom ports only
# under the same URI, so that hosts prefer it. Even numbers: a release.
set(BREVANE_LV2_MINOR_VERSION 2)
set(BREVANE_LV2_MICRO_VERSION 0)
# (inputs, outputs), in the order hosts are offered them
set(BREVANE_CHANNEL_CONFIGURATIONS "{1, 2}, {2, 2}")
# The VST3 and Standalone builds offer the same pairs with stereo first: their wrappers take the
# first pair as the default layout, and hosts that never ask for another (many VST3 hosts) would
# otherwise feed a stereo track's left channel only.
set(BREVANE_STEREO_FIRST_CHANNEL_CONFIGURATIONS "{2, 2}, {1, 2}")
# Host categories: VST2 effect (1); VST3 sub-categories; AAX SoundField (0x200).
set(BREVANE_VST2_CATEGORY     kPlugCategEffect)
set(BREVANE_VST3_CATEGORIES   Fx Spatial)
set(BREVANE_AAX_CATEGORY      ePlugInCategory_SoundField)
# The CLAP plug-in's id (reverse domain, as CLAP hosts expect).
set(BREVANE_CLAP_ID           "${BREVANE_BUNDLE_ID}")
