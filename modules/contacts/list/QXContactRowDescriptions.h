#pragma once

// The values of the descriptions preference as the contact rows read them.
inline constexpr int kQXContactRowDescriptionsMultiline = 0;
inline constexpr int kQXContactRowDescriptionsShort = 1;
inline constexpr int kQXContactRowDescriptionsNone = 2;
