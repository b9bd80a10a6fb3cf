// How the parameters of an enable or disable operation change the server's record of a feature.
// Members that no parameter touches stay as they came, JSON kinds included.
#pragma once

#include "pal/host/association.hpp"

namespace pal::velmor_ostrel {

struct FeatureEdit {
  const Association& assoc;
  Element parameters;
  Element record;
  std::string_view data_key;  ///< Names the record's data object, which the server may have left out.
  bool enables = false;
  bool changed = false;

  /// Absent for a null too.
  Element data() const;

  /// Counts as a change, also when the value was there before. Skipped when `object` or `member` is absent.
  void write(const Element& object, const Element& member);
};

void editForward(FeatureEdit& edit);
void editUnconditionalForward(FeatureEdit& edit);
void editNotReachableForward(FeatureEdit& edit);
void editSelectiveForward(FeatureEdit& edit);
void editClir(FeatureEdit& edit);
void editCentralDnd(FeatureEdit& edit);
void editParallelRinging(FeatureEdit& edit);
void editCti(FeatureEdit& edit);
void editRichPresence(FeatureEdit& edit);

}  // namespace pal::velmor_ostrel
