#pragma once

// A store of one offer of one box for 10 tokens, shared by the player's store tests: the box,
// for the hero "USA", grants the perk p0_a (and p0_none, which no hero file has), then draws a
// "Regular" box; buying it completes the platform action "buy_box".

namespace Gav::Testing
{
// 2030-06-01, 00:00 UTC: inside the offer's window.
constexpr long long cBoxStoreNow = 1906502400;

constexpr const char* cBoxStore = R"([table StoreOffers]
row | Name:s | TokenPrice:Int | AvailableStart:dtu | AvailableEnd:dtu | OfferCollection:s | BlindBoxProducts:s[]
Box | Offer_Box | 10 | 2029-01-01 | 2031-01-01 | boxes | Box_USA

[table StoreOfferCollections]
row | Name:s
boxes | Collection_Boxes

[table StoreBlindBoxProducts]
row | HeroIndex:s | BoxSize:s | SpecificRewards:ForeignKeyArray | OnPurchaseOrviaAction:s
Box_USA | USA | Regular | x, p0, p0_a; x, p0, p0_none | buy_box

[table StoreTokenPackProducts]
row | Count:Int

[table StoreHeroUnlockProducts]
row | HeroIndex:s
)";
} // namespace Gav::Testing
